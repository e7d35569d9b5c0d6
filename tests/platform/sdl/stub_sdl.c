/* A libSDL2-2.0.so.0 that has only two of the functions the program binds,
   each answering success: a binding that took what it found would succeed. */
int SDL_InitSubSystem(unsigned flags) {
    (void)flags;
    return 0;
}
const char* SDL_GetError(void) {
    return "the stub's own error";
}
