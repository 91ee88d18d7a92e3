// Layout of a skin container (all numbers little-endian):
//
//   4 bytes   "SKN1"
//   uint32    S, the length of the settings text
//   S bytes   settings: GBK text, lines "key=value" separated by CR LF; lines without '=' and
//             unknown keys are ignored, a later line of the same key wins
//   uint32    P, the length of the picture
//   P bytes   a PNG file
//   zeros     padding up to the end of the byte set (any length)
//
// Keys the message box reads (areas are "left,top,width,height" in pixels of the picture, colours
// "RRGGBB"; every key is optional):
//   title_height                    height of the picture's title band; the title and the close
//                                   cross are placed in it
//   title_area, title_colour        the title line (overrides the place from title_height)
//   close_area                      the close cross (result 0)
//   text_area, text_colour          message icon and text
//   buttons_area                    the caption buttons, centred in it side by side
//   button_size                     "width,height" of one caption button
//   button_colour, button_text_colour
#include "kit/skin_container.h"

#include <cstdio>
#include <cstring>

namespace kit {
namespace {

bool ReadLength(const uint8_t* data, size_t size, size_t& offset, uint32_t& length)
{
    if (size - offset < 4)
        return false;
    std::memcpy(&length, data + offset, 4);
    offset += 4;
    return length <= size - offset;
}

}  // namespace

bool ParseSkinContainer(const uint8_t* data, size_t size, SkinContainer& skin)
{
    if (!data || size < 4 || std::memcmp(data, "SKN1", 4) != 0)
        return false;
    size_t offset = 4;
    uint32_t settingsLength = 0, pngLength = 0;
    if (!ReadLength(data, size, offset, settingsLength))
        return false;
    const std::string settings(reinterpret_cast<const char*>(data + offset), settingsLength);
    offset += settingsLength;
    if (!ReadLength(data, size, offset, pngLength))
        return false;
    skin.png = data + offset;
    skin.pngSize = pngLength;

    skin.settings.clear();
    size_t start = 0;
    while (start < settings.size()) {
        size_t end = settings.find("\r\n", start);
        if (end == std::string::npos)
            end = settings.size();
        const std::string line = settings.substr(start, end - start);
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            skin.settings[line.substr(0, equals)] = line.substr(equals + 1);
        start = end + 2;
    }
    return true;
}

COLORREF SkinContainer::Colour(const std::string& key, COLORREF fallback) const
{
    auto found = settings.find(key);
    if (found == settings.end())
        return fallback;
    const char* text = found->second.c_str();
    if (*text == '#')
        ++text;
    unsigned int rgb = 0;
    int used = 0;
    if (std::strlen(text) != 6 || std::sscanf(text, "%6x%n", &rgb, &used) != 1 || used != 6)
        return fallback;
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

RECT SkinContainer::Area(const std::string& key, const RECT& fallback) const
{
    auto found = settings.find(key);
    int left, top, width, height;
    if (found == settings.end() ||
        std::sscanf(found->second.c_str(), "%d,%d,%d,%d", &left, &top, &width, &height) != 4 || width < 0 ||
        height < 0)
        return fallback;
    return {left, top, left + width, top + height};
}

int SkinContainer::Number(const std::string& key, int fallback) const
{
    auto found = settings.find(key);
    int number;
    char extra;
    if (found == settings.end() || std::sscanf(found->second.c_str(), "%d%c", &number, &extra) != 1)
        return fallback;
    return number;
}

SIZE SkinContainer::Size(const std::string& key, const SIZE& fallback) const
{
    auto found = settings.find(key);
    int width, height;
    if (found == settings.end() || std::sscanf(found->second.c_str(), "%d,%d", &width, &height) != 2 || width <= 0 ||
        height <= 0)
        return fallback;
    return {width, height};
}

}  // namespace kit
