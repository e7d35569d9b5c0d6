// A decoder of the kitty graphics commands in a terminal's output, for the
// tests: every transmitted image (chunks joined, base64 undone, zlib's
// o=z or PNG's f=100 undone by zlib and libpng) with the text row the
// cursor was put on before it, and every other command.
#pragma once

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct KittyImage {
    std::map<std::string, std::string> keys; // of the first chunk
    int cursorRow = 0;                       // 1-based, from the last CSI row;1H
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    std::size_t payloadBytes = 0; // as sent, before decompression
    bool chunksValid = true;      // every chunk within 4096 bytes, all but the last m=1
    // Every chunk says q=2: some terminals take the quiet key of each chunk
    // on its own and would answer a chunk without it, on the program's input.
    bool everyChunkQuiet = true;
};

struct KittyOutput {
    std::vector<KittyImage> images;
    std::vector<std::map<std::string, std::string>> otherCommands;
};

// Strict base64 (RFC 4648): whole groups of four, '=' only as the last one
// or two characters of the last group, and the bits the padding drops zero.
// Anything else makes `valid` false.
inline std::vector<uint8_t> decodeBase64(std::string_view text, bool& valid) {
    std::vector<uint8_t> bytes;
    if (text.size() % 4 != 0) {
        valid = false;
        return bytes;
    }
    const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
    uint32_t group = 0;
    int bits = 0;
    for (std::size_t k = 0; k + padding < text.size(); ++k) {
        const char c = text[k];
        int value;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A';
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            value = c - '0' + 52;
        else if (c == '+')
            value = 62;
        else if (c == '/')
            value = 63;
        else {
            valid = false;
            return bytes;
        }
        group = group << 6 | static_cast<uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<uint8_t>(group >> bits));
        }
    }
    if ((group & ((1u << bits) - 1)) != 0) valid = false;
    return bytes;
}

inline std::map<std::string, std::string> kittyKeys(std::string_view control) {
    std::map<std::string, std::string> keys;
    std::size_t start = 0;
    while (start < control.size()) {
        std::size_t end = control.find(',', start);
        if (end == std::string_view::npos) end = control.size();
        const std::string_view pair = control.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        if (equals != std::string_view::npos)
            keys[std::string(pair.substr(0, equals))] = std::string(pair.substr(equals + 1));
        start = end + 1;
    }
    return keys;
}

// Undoes the image's compression or format into plain RGB; false when the
// data do not decode to an image of the size it claims.
inline bool unpackKittyImage(KittyImage& image) {
    const auto key = [&image](const char* name) {
        return image.keys.count(name) ? image.keys.at(name) : std::string();
    };
    const std::size_t rgbBytes = static_cast<std::size_t>(image.width) * image.height * 3;
    if (key("f") == "100") {
        // The whole payload is the PNG: it ends with the IEND chunk.
        static constexpr uint8_t iend[] = {'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
        if (image.rgb.size() < sizeof iend ||
            !std::equal(std::begin(iend), std::end(iend), image.rgb.end() - sizeof iend))
            return false;
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&png, image.rgb.data(), image.rgb.size()))
            return false;
        png.format = PNG_FORMAT_RGB;
        if (static_cast<int>(png.width) != image.width ||
            static_cast<int>(png.height) != image.height) {
            png_image_free(&png);
            return false;
        }
        std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
        const bool read = png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr) != 0;
        image.rgb = std::move(rgb);
        return read && image.rgb.size() == rgbBytes;
    }
    if (key("o") == "z") {
        std::vector<uint8_t> rgb(rgbBytes + 1);
        uLongf length = static_cast<uLongf>(rgb.size());
        // The whole payload is the zlib stream: nothing after its end.
        uLong consumed = static_cast<uLong>(image.rgb.size());
        if (uncompress2(rgb.data(), &length, image.rgb.data(), &consumed) != Z_OK ||
            length != rgbBytes || consumed != image.rgb.size())
            return false;
        rgb.resize(length);
        image.rgb = std::move(rgb);
        return true;
    }
    return key("f") == "24" && image.rgb.size() == rgbBytes;
}

inline KittyOutput decodeKitty(std::string_view output) {
    KittyOutput result;
    int cursorRow = 0;
    KittyImage* open = nullptr;
    std::string payload;
    for (std::size_t i = 0; i < output.size(); ++i) {
        if (output[i] != '\033' || i + 1 >= output.size()) continue;
        if (output[i + 1] == '[') {
            // CSI row;1H
            std::size_t j = i + 2;
            int row = 0;
            while (j < output.size() && output[j] >= '0' && output[j] <= '9')
                row = row * 10 + (output[j++] - '0');
            if (output.substr(j, 3) == ";1H") cursorRow = row;
            continue;
        }
        if (output[i + 1] != '_' || output.substr(i + 2, 1) != "G") continue;
        const std::size_t end = output.find("\033\\", i);
        if (end == std::string_view::npos) break;
        const std::string_view body = output.substr(i + 3, end - i - 3);
        const std::size_t semicolon = body.find(';');
        const auto keys = kittyKeys(body.substr(0, semicolon));
        const std::string_view data =
            semicolon == std::string_view::npos ? std::string_view{} : body.substr(semicolon + 1);
        i = end + 1;
        if (!open) {
            if (!keys.count("a") || keys.at("a") != "T") {
                result.otherCommands.push_back(keys);
                continue;
            }
            result.images.emplace_back();
            open = &result.images.back();
            open->keys = keys;
            open->cursorRow = cursorRow;
            open->width = std::stoi(keys.count("s") ? keys.at("s") : "0");
            open->height = std::stoi(keys.count("v") ? keys.at("v") : "0");
            payload.clear();
        }
        if (data.size() > 4096) open->chunksValid = false;
        if (!keys.count("q") || keys.at("q") != "2") open->everyChunkQuiet = false;
        payload.append(data);
        const bool more = keys.count("m") && keys.at("m") == "1";
        if (more && data.size() % 4 != 0) open->chunksValid = false;
        if (!more) {
            bool valid = true;
            open->rgb = decodeBase64(payload, valid);
            open->payloadBytes = open->rgb.size();
            if (!valid || !unpackKittyImage(*open)) open->chunksValid = false;
            open = nullptr;
        }
    }
    return result;
}
