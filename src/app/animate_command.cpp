// The frames listed, their depth maps read in turn (smoothed over time when
// asked), each plotted with `mirl plot`'s settings and handed at once to the
// sink of the output's format: one frame in memory at a time. The output
// exists only once the last frame is in; any failure (a frame refused, a
// damaged map, a write) leaves none, also when a quit signal ends the run.
#include "app/animate_command.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "animate/depth_sequence.h"
#include "animate/frame_list.h"
#include "animate/frame_sink.h"
#include "animate/frame_synthesis.h"
#include "app/animate_show.h"
#include "app/option_table.h"
#include "app/plot_command.h"
#include "app/plot_options.h"
#include "app/plot_run.h"
#include "engine/engine_state.h"
#include "engine/texture_tile.h"
#include "platform/console.h"
#include "platform/start/platform_start.h"
#include "tui/keyboard.h"

namespace {

// How the dots go from frame to frame.
enum class DotsMode {
    fresh,  // a new seed every frame: the seed plus the frame's number
    steady, // the same seed: only what the depth moved changes
};
struct DotsModeName {
    const char* name;
    DotsMode mode;
};
constexpr DotsModeName dotsModeNames[] = {
    {"fresh", DotsMode::fresh},
    {"steady", DotsMode::steady},
};

constexpr int largestFramesPerSecond = 60;
constexpr int seedCount = 32768; // seeds are 0 to 32767
// The most pixels an animation holds, all frames together: what bounds
// its file (a frame of noise takes about a bit a pixel lossless).
constexpr long long largestAnimationPixels = 1LL << 32;

struct AnimateOptions {
    std::string operand; // the last operand (all of them in `frames`)
    std::vector<std::string> frames;
    PlotOptions plot;
    std::optional<std::string> output;
    AnimationTiming timing;
    DotsMode dots = DotsMode::steady;
    int smoothing = 0;
    std::optional<long> frameCount; // --frames: the first N (with --turn: how many)
    std::optional<double> turn;     // --turn: one map turned through these degrees
    bool show = false;              // --show: played in the display window
    bool help = false;
};

template <class Field>
Complaint applyBoundedNumber(Field& field, const std::string& name, const std::string& value,
                             long lowest, long highest) {
    const std::optional<long> number = wholeNumberIn(value, lowest, highest);
    if (!number) return notANumberIn(name, lowest, highest, value);
    field = static_cast<Field>(*number);
    return std::nullopt;
}

// mirl plot's own option, read as mirl plot reads it.
Complaint applyPlotSetting(AnimateOptions& options, const std::string& name,
                           const std::string& value) {
    return applyPlotOption(options.plot, name, value);
}

Complaint applyFramesPerSecond(AnimateOptions& options, const std::string& name,
                               const std::string& value) {
    return applyBoundedNumber(options.timing.framesPerSecond, name, value, 1,
                              largestFramesPerSecond);
}

Complaint applyLoop(AnimateOptions& options, const std::string&, const std::string&) {
    options.timing.loop = true;
    return std::nullopt;
}

Complaint applyDots(AnimateOptions& options, const std::string& name, const std::string& value) {
    for (const DotsModeName& known : dotsModeNames)
        if (sameTextIgnoringCase(value, known.name)) {
            options.dots = known.mode;
            return std::nullopt;
        }
    return name + " wants fresh or steady, not '" + value + "'";
}

Complaint applySmoothing(AnimateOptions& options, const std::string& name,
                         const std::string& value) {
    return applyBoundedNumber(options.smoothing, name, value, 0, largestSmoothing);
}

Complaint applyFrameCount(AnimateOptions& options, const std::string& name,
                          const std::string& value) {
    long count = 0;
    if (Complaint complaint = applyBoundedNumber(count, name, value, 1, largestFrameCount))
        return complaint;
    options.frameCount = count;
    return std::nullopt;
}

// A turn of at most ten whole turns either way, not 0.
constexpr double largestTurn = 3600;
constexpr long turningFramesByDefault = 36;

Complaint applyTurn(AnimateOptions& options, const std::string& name, const std::string& value) {
    char* end = nullptr;
    errno = 0;
    const double degrees = std::strtod(value.c_str(), &end);
    if (value.empty() || *end != '\0' || errno != 0 || !(std::abs(degrees) <= largestTurn) ||
        degrees == 0)
        return name + " wants degrees from -3600 to 3600 but 0, not '" + value + "'";
    options.turn = degrees;
    return std::nullopt;
}

// Every option of `mirl animate`, in the order of the help text.
constexpr OptionTableRow<AnimateOptions> optionRows[] = {
    {"--pattern-width", nullptr, "N", "0 to 8000; 0: the frames' width / 8 (default 0)",
     applyPlotSetting},
    {"--max-elevation", nullptr, "N",
     "0 to 8000, not above the pattern width;\n0: the pattern width / 3 (default 0)",
     applyPlotSetting},
    {"--colors", nullptr, "N", "2 to 256 (default 2; with --texture 256)", applyPlotSetting},
    {"--seed", nullptr, "N", "0 to 32767 (default 0); with --texture, where the\ntile starts",
     applyPlotSetting},
    {"--algorithm", nullptr, "NAME", "classic (the default) or symmetric, as mirl plot's",
     applyPlotSetting},
    {"--texture", nullptr, "TILE.png", "the pattern's colours from the picture TILE.png",
     applyPlotSetting},
    {"--cross-eyed", nullptr, nullptr, "the depth inside out, for viewing by crossing the eyes",
     applyPlotSetting},
    {"--dots", nullptr, "MODE",
     "steady (the default): the same dots every frame, so\n"
     "only what the depth moved changes; fresh: new dots\n"
     "every frame (no frame alone shows the shape)",
     applyDots},
    {"--smooth", nullptr, "K",
     "each frame's depth the mean of itself and its K\n"
     "neighbours either side, 0 to 16 (default 0)",
     applySmoothing},
    {"--fps", nullptr, "N", "frames per second, 1 to 60 (default 12)", applyFramesPerSecond},
    {"--loop", nullptr, nullptr, "play again and again (default: once; a video plays once)",
     applyLoop},
    {"--frames", nullptr, "N", "only the first N frames; with --turn, how many\n(default 36)",
     applyFrameCount},
    {"--turn", nullptr, "DEGREES",
     "one depth map (or a model: .obj, .stl, .gltf, .glb)\n"
     "turned through DEGREES about the vertical axis, its\n"
     "surface rendered as mirl depth renders it: frame k of\n"
     "N turned DEGREES x k / N",
     applyTurn},
    {"--show", nullptr, nullptr,
     "play it in the display window (or the terminal's\n"
     "pictures), at the rate, until a key; with --loop again\n"
     "and again. With -o, once the file is written",
     applyFlag<AnimateOptions, &AnimateOptions::show>},
    {"-o", "--output", "OUT",
     "the animation; its format from the name: .png or .apng\n"
     "(animated PNG), .gif, .webp (lossless), .mkv (FFV1\n"
     "video), .mp4 (H.264 RGB, lossless). Also -oOUT",
     applyPath<AnimateOptions, &AnimateOptions::output>},
    {"--help", "-h", nullptr, "this text", applyFlag<AnimateOptions, &AnimateOptions::help>},
};

constexpr OptionTable<AnimateOptions> optionTable{
    optionRows,
    &AnimateOptions::operand,
    "frame",
    true,
    [](const AnimateOptions& options) { return options.help; },
    &AnimateOptions::frames};

Complaint parseAnimateOptions(std::span<char* const> arguments, AnimateOptions& options) {
    bool haveFrames = false;
    if (Complaint complaint = readOptions(optionTable, arguments, options, haveFrames))
        return complaint;
    if (options.help) return std::nullopt;
    if (!haveFrames) return "animate wants FRAMES (depth maps, or a pattern such as depth%04d.png)";
    if (!options.output && !options.show) return "animate wants -o OUT or --show";
    if (options.plot.onPaperGeometry()) return "an animation's settings are in dots, not lengths";
    if (options.output && !formatOfPath(*options.output)) return unknownFormatText(*options.output);
    if (options.turn && options.frames.size() != 1) return "--turn turns one depth map or model";
    return std::nullopt;
}

// The sink of the run: reset at exit too, so that a quit signal (which ends
// the run through the exit handlers) leaves no partial animation.
std::unique_ptr<FrameSink> sink;
bool progressShown = false;

void cleanUpAnimation() {
    sink.reset();
    if (progressShown) std::fputc('\n', stderr);
    progressShown = false;
}

struct AnimationCleanup {
    AnimationCleanup() {
        static const bool registered = std::atexit(cleanUpAnimation) == 0;
        (void)registered;
    }
    ~AnimationCleanup() { cleanUpAnimation(); }
};

// The recipe of every frame: the options' and the setting rules' for the
// first frame's map (every frame has its size and kind). False with why.
bool frameRecipe(const AnimateOptions& options, const DepthMap& first, const TextureTile* tile,
                 PlotRecipe& recipe, std::string& why) {
    recipe = recipeOfOptions(options.plot, tile);
    plotSettings = options.plot.settings;
    plotSettings.maxColors = recipe.maxColors;
    elevationHeader = first.header;
    if (!settingsAccepted()) {
        const char* said = lastErrorText();
        why = said[0] != '\0' ? said : "the settings were refused";
        return false;
    }
    recipe = recipeOfSettings(recipe);
    return true;
}

// While the terminal is the console (--show), what goes wrong is said once
// it is given back: a line written meanwhile would be lost with the screen.
bool consoleInTerminal = false;
std::string heldComplaint;

int fail(const std::string& why) {
    if (consoleInTerminal) {
        heldComplaint = why;
        return exitPlotFailed;
    }
    if (progressShown) std::fputc('\n', stderr);
    progressShown = false;
    return complain(why, exitPlotFailed);
}

void showProgress(long frame, long count) {
    if (consoleInTerminal || !::isatty(STDERR_FILENO)) return;
    std::fprintf(stderr, "\rmirl: frame %ld of %ld", frame, count);
    progressShown = true;
}

// Makes every frame in turn and hands it to `take` (false: no more are
// wanted); a frame `skip` names is read but not made. False with why.
using FrameTaker = std::function<bool(long frame, const AnimationFrame& made)>;
using FrameSkipper = std::function<bool(long frame)>;
// The synthesis and its recipe, made by the first frame's map once for
// every pass of --show.
struct Frames {
    std::optional<FrameSynthesis> synthesis;
    PlotRecipe recipe;
};

bool makeFrames(const AnimateOptions& options, const std::vector<FramePlace>& places,
                const TextureTile* texture, Frames& frames, const FrameTaker& take,
                const FrameSkipper& skip, std::string& why) {
    DepthSequence depths(places, options.smoothing);
    std::optional<FrameSynthesis>& synthesis = frames.synthesis;
    PlotRecipe& recipe = frames.recipe;
    for (long k = 0; k < depths.count(); ++k) {
        // A quit signal ends the run here, through the exit handlers.
        exitIfQuitRequested();
        const DepthMap* map = depths.next(&why);
        if (!map) return false;
        if (!synthesis) {
            if (!frameRecipe(options, *map, texture, recipe, why)) return false;
            synthesis.emplace(recipe);
        }
        if (skip && skip(k)) continue;
        const int seed = options.dots == DotsMode::fresh
                             ? static_cast<int>((recipe.seed + k) % seedCount)
                             : recipe.seed;
        if (!take(k, synthesis->make(*map, static_cast<int16_t>(seed)))) return true;
    }
    return true;
}

// The frames into the output's format; the exit status.
int writeAnimation(const AnimateOptions& options, const std::vector<FramePlace>& places,
                   const TextureTile* texture) {
    const long count = static_cast<long>(places.size());
    std::string why;
    const auto write = [&](long k, const AnimationFrame& frame) {
        if (k == 0) {
            const long long pixels = static_cast<long long>(frame.width) * frame.height * count;
            if (pixels > largestAnimationPixels) {
                why = std::to_string(count) + " frames of " + std::to_string(frame.width) + " x " +
                      std::to_string(frame.height) + " are more than " +
                      std::to_string(largestAnimationPixels) +
                      " pixels (the most an animation holds)";
                return false;
            }
            sink = openFrameSink(*formatOfPath(*options.output), *options.output, frame.width,
                                 frame.height, options.timing, &why);
            if (!sink) return false;
        }
        if (!sink->addFrame(frame, &why)) {
            sink.reset();
            return false;
        }
        showProgress(k + 1, count);
        return true;
    };
    Frames frames;
    if (!makeFrames(options, places, texture, frames, write, nullptr, why) || !sink)
        return fail(why);
    if (!sink->finish(&why)) return fail(why);
    sink.reset();
    cleanUpAnimation();
    return exitPlotted;
}

// The frames played until a key, pass after pass; the exit status.
int showAnimation(const AnimateOptions& options, const std::vector<FramePlace>& places,
                  const TextureTile* texture) {
    AnimationShow show;
    bool opened = false, stopped = false;
    long shown = 0; // over every pass
    std::string why;
    const auto play = [&](long, const AnimationFrame& frame) {
        if (!opened) {
            if (!show.open(frame.width, frame.height, options.timing.framesPerSecond, &why))
                return false;
            opened = true;
        }
        stopped = !show.show(frame, shown++);
        return !stopped;
    };
    const auto drop = [&](long) {
        if (!opened || !show.late(shown)) return false;
        ++shown;
        return true;
    };
    Frames frames;
    while (!stopped) {
        if (!makeFrames(options, places, texture, frames, play, drop, why) || !opened)
            return fail(why);
        if (!options.timing.loop && !stopped) break;
    }
    return exitPlotted;
}

} // namespace

void printAnimateUsage(FILE* to) {
    std::fputs("Usage: mirl animate FRAMES... -o OUT [--show] [OPTIONS]\n"
               "       mirl animate FRAMES... --show [OPTIONS]\n"
               "\n"
               "A stereogram that moves: one frame a depth map, each the picture\n"
               "mirl plot MAP -o PICTURE.png makes with the same settings. FRAMES are\n"
               "depth maps (PNG of any kind, or PCX), animated GIF or PNG pictures of\n"
               "depth maps (each of their frames), 3D models (.obj, .stl, .gltf, .glb,\n"
               "as mirl depth renders them), or a pattern of numbered names\n"
               "(depth%04d.png: from the first of 0 to 9 that is there, while the next\n"
               "is there), every frame of the first one's size and kind; at most\n"
               "10000 frames of at most 4096 x 4096.\n"
               "\n",
               to);
    printOptionTable(to, optionTable);
    std::fputs("\n"
               "For a web page: .gif (two colours, small) or .webp; for a video editor:\n"
               ".mkv (FFV1, lossless). Every format here keeps the dots exactly (GIF\n"
               "up to 256 colours a frame): a lossy video (YUV 4:2:0) blurs and shifts\n"
               "single dots, and the eyes lose the depth.\n"
               "\n"
               "Exit status: 0 written, 1 a frame or the output failed (nothing is\n"
               "left of the output), 2 a usage error.\n",
               to);
}

int runAnimateCommand(std::span<char* const> arguments) {
    AnimateOptions options;
    if (const Complaint complaint = parseAnimateOptions(arguments, options))
        return complain(*complaint + " (mirl animate --help)", exitUsage);
    if (options.help) {
        printAnimateUsage(stdout);
        return exitPlotted;
    }
    std::vector<std::string> names;
    std::string why;
    std::vector<FramePlace> places;
    if (options.turn) {
        places = turningFrames(options.frames.front(), *options.turn,
                               options.frameCount.value_or(turningFramesByDefault));
    } else {
        if (!listFrames(options.frames, names, &why)) return complain(why, exitUsage);
        if (!placeFrames(names, places, &why)) return complain(why, exitPlotFailed);
        if (options.frameCount && static_cast<long>(places.size()) > *options.frameCount)
            places.resize(static_cast<std::size_t>(*options.frameCount));
    }
    AnimationCleanup cleanup;
    if (!options.show) {
        startPlatformWithoutConsole();
    } else if (!startInteractivePlatform()) {
        return exitPlotFailed; // it said why
    }
    consoleInTerminal = options.show;
    TextureTile tile;
    int status = exitPlotted;
    if (options.plot.texture && !loadTextureTile(*options.plot.texture, tile, &why))
        status = fail(why);
    const TextureTile* texture = options.plot.texture ? &tile : nullptr;
    if (status == exitPlotted && options.output) status = writeAnimation(options, places, texture);
    if (status == exitPlotted && options.show) status = showAnimation(options, places, texture);
    if (consoleInTerminal) {
        stopConsole();
        consoleInTerminal = false;
        if (!heldComplaint.empty()) complain(heldComplaint, status);
    }
    return status;
}
