// The kit's controls. Their property and event numbers are those of skin_kit.h.
#pragma once

#include <string>

#include "kit/kit_unit.h"

namespace kit {

// Font properties shared by the units that carry a font of their own.
struct FontProperty {
    std::string name = kDefaultFontName;
    int height = kDefaultFontHeight;

    HFONT Font() const { return KitFont(name, height); }
    // True when `number` is a font property and was handled.
    bool Write(int32_t number, const ArgumentRecord& value);
    bool Read(int32_t number, ArgumentRecord& value) const;
};

class ButtonUnit : public KitUnit {
public:
    bool WriteProperty(int32_t number, const ArgumentRecord& value) override;
    bool ReadProperty(int32_t number, ArgumentRecord& value) override;
    void Paint(SkinSurface& surface, const RECT& box) override;

protected:
    void PointerChanged(PointerChange change, POINT at) override;

private:
    std::string caption_;
    bool disabled_ = false;
    PictureProperty normal_, highlighted_, dimmed_;
    FontProperty font_;
};

class LabelUnit : public KitUnit {
public:
    bool WriteProperty(int32_t number, const ArgumentRecord& value) override;
    bool ReadProperty(int32_t number, ArgumentRecord& value) override;
    void Paint(SkinSurface& surface, const RECT& box) override;

private:
    std::string caption_;
    bool centred_ = false;
    FontProperty font_;
};

class PictureUnit : public KitUnit {
public:
    bool WriteProperty(int32_t number, const ArgumentRecord& value) override;
    bool ReadProperty(int32_t number, ArgumentRecord& value) override;
    void Paint(SkinSurface& surface, const RECT& box) override;

protected:
    void PointerChanged(PointerChange change, POINT at) override;

private:
    PictureProperty picture_, skin_;
};

class ChoiceboxUnit : public KitUnit {
public:
    bool WriteProperty(int32_t number, const ArgumentRecord& value) override;
    bool ReadProperty(int32_t number, ArgumentRecord& value) override;
    void Paint(SkinSurface& surface, const RECT& box) override;

protected:
    void PointerChanged(PointerChange change, POINT at) override;

private:
    std::string caption_;
    bool checked_ = false;
};

class ProgressbarUnit : public KitUnit {
public:
    bool WriteProperty(int32_t number, const ArgumentRecord& value) override;
    bool ReadProperty(int32_t number, ArgumentRecord& value) override;
    void Paint(SkinSurface& surface, const RECT& box) override;

private:
    int32_t position_ = 0, minimum_ = 0, maximum_ = 100;
    PictureProperty track_, fill_;
};

// A real EDIT control in an owned, non-layered popup kept over the unit's place: the layered
// program window cannot show child windows, and only a real edit control gives typing, selection,
// the clipboard and scrolling as Windows users know them.
class EditboxUnit : public KitUnit {
public:
    bool WriteProperty(int32_t number, const ArgumentRecord& value) override;
    bool ReadProperty(int32_t number, ArgumentRecord& value) override;
    void Paint(SkinSurface& surface, const RECT& box) override;
    void PlacementChanged() override;

    HWND EditControl() const { return edit_; }

protected:
    void Created() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static LRESULT CALLBACK PopupProc(HWND popup, UINT message, WPARAM wParam, LPARAM lParam);
    std::string Text() const;

    std::string text_;   // while no edit control holds the text: before it is made, after it has ended
    bool multiLine_ = false;
    FontProperty font_;
    HWND popup_ = nullptr;
    HWND edit_ = nullptr;
};

}  // namespace kit
