// The run-time binding of SDL against a libSDL2 that lacks most of its
// functions (the stub this group builds, found first through
// LD_LIBRARY_PATH): the binding fails as a whole, with the loader's text.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>

namespace {

TEST(SdlBinding, AnIncompleteLibraryBindsNothing) {
    // The stub's SDL_InitSubSystem would answer 0.
    EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), -1);
    EXPECT_EQ(SDL_CreateWindow("x", 0, 0, 8, 8, 0), nullptr);
    EXPECT_EQ(SDL_GetTicks64(), 0u);
    SDL_AudioSpec want{};
    EXPECT_EQ(SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0), 0u);
    // SDL_GetError is the loader's, not the stub's.
    const std::string error = SDL_GetError();
    EXPECT_NE(error.find("libSDL2-2.0.so.0: undefined symbol: SDL_"), std::string::npos) << error;
}

} // namespace
