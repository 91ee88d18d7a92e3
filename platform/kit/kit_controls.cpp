/*
 * Gives the kit's button, label, picture, check box and progress bar units their properties,
 * drawing and pointer responses. Each WriteProperty stores the value and then calls Redraw, so the
 * next Paint shows it. A number the unit does not know returns false without a redraw; the button
 * and label first offer it to their FontProperty. ReadProperty answers the same numbers from the
 * stored fields. Paint draws into the given SkinSurface inside box, and PointerChanged turns
 * pointer changes into the unit's events through RaiseEvent.
 */
#include "kit/kit_controls.h"

#include <algorithm>

#include "kit/kit_runtime.h"
#include "kit/skin_kit.h"

namespace kit {
namespace {

const COLORREF kTextColour = RGB(0, 0, 0);

// Check box look: a 13-pixel square box left of the caption.
constexpr int kCheckSize = 13;
constexpr int kCheckGap = 4;

// Scales the picture to the box's width and height and composites it at the box's top-left corner;
// an empty picture draws nothing.
void PaintPicture(SkinSurface& surface, ScaledPicture& picture, const RECT& box)
{
    if (!picture.empty())
        surface.Composite(picture.At(box.right - box.left, box.bottom - box.top), box.left, box.top);
}

}  // namespace

// Only the name and height numbers are taken; false for any other number lets the calling unit
// report it as unknown.
bool FontProperty::Write(int32_t number, const ArgumentRecord& value)
{
    if (number == kFontName)
        name = TextValue(value);
    else if (number == kFontHeight)
        height = IntegerValue(value);
    else
        return false;
    return true;
}

bool FontProperty::Read(int32_t number, ArgumentRecord& value) const
{
    if (number == kFontName)
        return ReturnText(value, name);
    if (number == kFontHeight)
        return ReturnInteger(value, height);
    return false;
}

// ---- ButtonUnit

bool ButtonUnit::WriteProperty(int32_t number, const ArgumentRecord& value)
{
    switch (number) {
    case kButtonCaption: caption_ = TextValue(value); break;
    case kButtonDisabled: disabled_ = LogicalValue(value); break;
    case kButtonPictureNormal: normal_.Set(ByteSetValue(value)); break;
    case kButtonPictureHighlighted: highlighted_.Set(ByteSetValue(value)); break;
    case kButtonPictureDimmed: dimmed_.Set(ByteSetValue(value)); break;
    default:
        if (!font_.Write(number, value))
            return false;
    }
    Redraw();
    return true;
}

bool ButtonUnit::ReadProperty(int32_t number, ArgumentRecord& value)
{
    switch (number) {
    case kButtonCaption: return ReturnText(value, caption_);
    case kButtonDisabled: return ReturnLogical(value, disabled_);
    case kButtonPictureNormal: return ReturnByteSet(value, normal_.bytes);
    case kButtonPictureHighlighted: return ReturnByteSet(value, highlighted_.bytes);
    case kButtonPictureDimmed: return ReturnByteSet(value, dimmed_.bytes);
    default: return font_.Read(number, value);
    }
}

void ButtonUnit::Paint(SkinSurface& surface, const RECT& box)
{
    // A state without a picture of its own (the finish button has one picture) shows the normal one.
    PictureProperty* state = &normal_;
    // Disabled wins over pressed and hot, and the fallback comes after that choice: a disabled,
    // hot button with no dimmed picture shows the normal picture, not the highlighted one.
    if (disabled_)
        state = &dimmed_;
    else if (pointer_.pressed || pointer_.hot)
        state = &highlighted_;
    if (state->image.empty())
        state = &normal_;
    PaintPicture(surface, state->image, box);
    surface.Text(caption_, box, font_.Font(), kTextColour, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void ButtonUnit::PointerChanged(PointerChange change, POINT at)
{
    // A press released outside the box, or any release while disabled, raises no click.
    if (change == PointerChange::kReleasedInside && !disabled_)
        RaiseEvent(kEventClick);
}

// ---- LabelUnit

bool LabelUnit::WriteProperty(int32_t number, const ArgumentRecord& value)
{
    switch (number) {
    case kLabelCaption: caption_ = TextValue(value); break;
    case kLabelCentred: centred_ = LogicalValue(value); break;
    case kLabelVisible: SetShown(LogicalValue(value)); break;
    default:
        if (!font_.Write(number, value))
            return false;
    }
    Redraw();
    return true;
}

bool LabelUnit::ReadProperty(int32_t number, ArgumentRecord& value)
{
    switch (number) {
    case kLabelCaption: return ReturnText(value, caption_);
    case kLabelCentred: return ReturnLogical(value, centred_);
    case kLabelVisible: return ReturnLogical(value, IsShown());
    default: return font_.Read(number, value);
    }
}

void LabelUnit::Paint(SkinSurface& surface, const RECT& box)
{
    const UINT alignment = centred_ ? DT_CENTER | DT_VCENTER : DT_LEFT | DT_TOP;
    surface.Text(caption_, box, font_.Font(), kTextColour, alignment | DT_WORDBREAK | DT_NOPREFIX);
}

// ---- PictureUnit

bool PictureUnit::WriteProperty(int32_t number, const ArgumentRecord& value)
{
    switch (number) {
    case kPicturePicture: picture_.Set(ByteSetValue(value)); break;
    case kPictureVisible: SetShown(LogicalValue(value)); break;
    case kPictureSkin: skin_.Set(ByteSetValue(value)); break;
    default: return false;
    }
    Redraw();
    return true;
}

bool PictureUnit::ReadProperty(int32_t number, ArgumentRecord& value)
{
    switch (number) {
    case kPicturePicture: return ReturnByteSet(value, picture_.bytes);
    case kPictureVisible: return ReturnLogical(value, IsShown());
    case kPictureSkin: return ReturnByteSet(value, skin_.bytes);
    default: return false;
    }
}

void PictureUnit::Paint(SkinSurface& surface, const RECT& box)
{
    PaintPicture(surface, skin_.image, box);
    PaintPicture(surface, picture_.image, box);
}

void PictureUnit::PointerChanged(PointerChange change, POINT at)
{
    // The pointer position goes with both events as two arguments; a release inside and a release
    // over the unit both raise the up event, and any other change raises nothing.
    if (change == PointerChange::kPressed)
        RaiseEvent(kEventPictureDown, {at.x, at.y});
    else if (change == PointerChange::kReleasedInside || change == PointerChange::kReleasedOver)
        RaiseEvent(kEventPictureUp, {at.x, at.y});
}

// ---- ChoiceboxUnit

bool ChoiceboxUnit::WriteProperty(int32_t number, const ArgumentRecord& value)
{
    switch (number) {
    case kChoiceboxCaption: caption_ = TextValue(value); break;
    // Setting the checked state here raises no toggled event; only a click does.
    case kChoiceboxChecked: checked_ = LogicalValue(value); break;
    default: return false;
    }
    Redraw();
    return true;
}

bool ChoiceboxUnit::ReadProperty(int32_t number, ArgumentRecord& value)
{
    switch (number) {
    case kChoiceboxCaption: return ReturnText(value, caption_);
    case kChoiceboxChecked: return ReturnLogical(value, checked_);
    default: return false;
    }
}

void ChoiceboxUnit::Paint(SkinSurface& surface, const RECT& box)
{
    // Centres the 13-pixel check vertically: a 21-pixel box gives top = box.top + 4, and a box
    // shorter than 13 lets the check overflow, e.g. height 10 gives an offset of -1.
    const int top = box.top + (box.bottom - box.top - kCheckSize) / 2;
    const RECT check = {box.left, top, box.left + kCheckSize, top + kCheckSize};
    surface.Fill(check, pointer_.pressed ? RGB(228, 228, 228) : RGB(255, 255, 255));
    surface.Frame(check, RGB(28, 81, 128));
    if (checked_) {
        // The tick's points are fixed for the 13-pixel box and the passed rectangle is ignored, so
        // changing kCheckSize does not scale the tick.
        surface.Stamp(check, RGB(33, 161, 33), [](HDC dc, const RECT&) {
            HPEN pen = CreatePen(PS_SOLID, 2, RGB(255, 255, 255));
            HGDIOBJ previous = SelectObject(dc, pen);
            const POINT tick[] = {{3, 6}, {5, 9}, {10, 3}};
            Polyline(dc, tick, 3);
            SelectObject(dc, previous);
            DeleteObject(pen);
        });
    }
    RECT text = box;
    text.left = check.right + kCheckGap;
    // The check box has no font property, so its caption always uses the kit's default font.
    surface.Text(caption_, text, KitDefaultFont(), kTextColour, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void ChoiceboxUnit::PointerChanged(PointerChange change, POINT at)
{
    if (change != PointerChange::kReleasedInside)
        return;
    // The state flips and redraws before the event is raised, so a handler reading the checked
    // property sees the new value.
    checked_ = !checked_;
    Redraw();
    RaiseEvent(kEventToggled);
}

// ---- ProgressbarUnit

bool ProgressbarUnit::WriteProperty(int32_t number, const ArgumentRecord& value)
{
    switch (number) {
    // Values are stored as written, with no clamping or order check; Paint clamps the position,
    // and a read gives it back unchanged.
    case kProgressPosition: position_ = IntegerValue(value); break;
    case kProgressMinimum: minimum_ = IntegerValue(value); break;
    case kProgressMaximum: maximum_ = IntegerValue(value); break;
    case kProgressTrackPicture: track_.Set(ByteSetValue(value)); break;
    case kProgressFillPicture: fill_.Set(ByteSetValue(value)); break;
    default: return false;
    }
    Redraw();
    return true;
}

bool ProgressbarUnit::ReadProperty(int32_t number, ArgumentRecord& value)
{
    switch (number) {
    case kProgressPosition: return ReturnInteger(value, position_);
    case kProgressMinimum: return ReturnInteger(value, minimum_);
    case kProgressMaximum: return ReturnInteger(value, maximum_);
    case kProgressTrackPicture: return ReturnByteSet(value, track_.bytes);
    case kProgressFillPicture: return ReturnByteSet(value, fill_.bytes);
    default: return false;
    }
}

void ProgressbarUnit::Paint(SkinSurface& surface, const RECT& box)
{
    PaintPicture(surface, track_.image, box);
    // No fill when there is no fill picture or the range is empty or reversed, which also keeps
    // the division below from dividing by zero.
    if (fill_.image.empty() || maximum_ <= minimum_)
        return;
    // The fill sits inside the track's border: the margin is what the two pictures' heights leave,
    // scaled like the track.
    const int height = box.bottom - box.top;
    int margin = 0;
    // Example: track source 20 high, fill 12 high, box 40 high gives margin = 8 × 40 / 40 = 8, so
    // the fill is inset 8 pixels and drawn 24 high.
    if (!track_.image.empty() && track_.image.Source().height > fill_.image.Source().height)
        margin = (track_.image.Source().height - fill_.image.Source().height) * height /
                 (2 * track_.image.Source().height);
    const int inner = box.right - box.left - 2 * margin;
    // The clamp keeps the fill inside the track, and the 64-bit arithmetic keeps wide ranges from
    // overflowing: minimum 0, maximum 200, inner 100 and position 50 give width 25; position 300
    // is clamped to 200 and gives 100.
    const int64_t done = std::clamp(position_, minimum_, maximum_) - static_cast<int64_t>(minimum_);
    const int width = static_cast<int>(inner * done / (static_cast<int64_t>(maximum_) - minimum_));
    // Nothing is drawn at the minimum position or when the margins leave no height.
    if (width > 0 && height - 2 * margin > 0)
        surface.Composite(fill_.image.At(width, height - 2 * margin), box.left + margin, box.top + margin);
}

}  // namespace kit
