// The kit's skin container: settings text and one PNG picture in one byte set.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace kit {

struct SkinContainer {
    std::map<std::string, std::string> settings;
    const uint8_t* png = nullptr;   // inside the parsed bytes
    size_t pngSize = 0;

    // A colour "RRGGBB" (a leading '#' is allowed); `fallback` when missing or malformed.
    COLORREF Colour(const std::string& key, COLORREF fallback) const;
    // A rectangle "left,top,width,height"; `fallback` when missing or malformed.
    RECT Area(const std::string& key, const RECT& fallback) const;
    // A whole number; `fallback` when missing or malformed.
    int Number(const std::string& key, int fallback) const;
    // A size "width,height".
    SIZE Size(const std::string& key, const SIZE& fallback) const;
};

// False when the bytes are not a skin container.
bool ParseSkinContainer(const uint8_t* data, size_t size, SkinContainer& skin);

}  // namespace kit
