// The file an animation is written to: made beside its name under a
// temporary one and renamed over it only when the animation is whole, so
// that a run that fails leaves no partial animation (and an older file of
// the name as it was).
#pragma once

#include <cstdio>
#include <string>

class OutputFile {
  public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile(); // removes the temporary file unless kept

    // Makes the temporary file beside `path`. False with why.
    bool open(const std::string& path, std::string* why);
    // The temporary file, open for writing (nullptr once closed).
    FILE* stream() const { return stream_; }
    // Its name, for a writer that opens the file itself.
    const std::string& temporaryName() const { return temporary_; }
    // Closes the stream (a writer that opens the file by name first closes it).
    bool closeStream();
    // Closes the stream and renames the temporary file over the path. False
    // with why (the temporary file then removed).
    bool keep(std::string* why);

  private:
    std::string path_;
    std::string temporary_;
    FILE* stream_ = nullptr;
    bool kept_ = false;
};
