/*
 * Defines the plot's shared settings and printer flag with their start values.
 */
#include "engine/plot_settings.h"

PlotSettings plotSettings = {"*.PCX", 0, 0, 2, 0};

uint8_t isPrinter = 0;
