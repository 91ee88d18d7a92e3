// DbcsText, ByteBuffer and IsEmptyText.
#include "dbcs_text.h"

#include <climits>
#include <cstdint>

ByteBuffer::~ByteBuffer()
{
    if (data_) {
        HeapFree(GetProcessHeap(), 0, data_);  // nothing to do about a failure at destruction
    }
}

int IsEmptyText(const char* text)
{
    return (text == nullptr || text[0] == '\0') ? 1 : 0;
}

const char* LastCharacter(const char* text)
{
    return CharPrevA(text, text + lstrlenA(text));
}

namespace {

bool IsLeadByte(char byte)
{
    return IsDBCSLeadByte(static_cast<BYTE>(byte)) != FALSE;
}

}  // namespace

DbcsText::~DbcsText()
{
    Clear();
}

int DbcsText::Clear()
{
    if (data_) {
        GlobalFree(data_);  // a fixed block from GlobalAlloc: GlobalFree cannot fail for it
    }
    data_ = nullptr;
    text_ = nullptr;
    characterCount_ = 0;
    byteSize_ = 0;
    return 1;
}

void DbcsText::CountCharacters()
{
    // A lead byte forms one character with the byte after it; a lead byte right before the
    // terminator is one character. The walk never goes past byteSize_ bytes.
    int count = 0;
    int offset = 0;
    while (offset < byteSize_ && text_[offset] != '\0') {
        offset += IsLeadByte(text_[offset]) ? 2 : 1;
        ++count;
    }
    characterCount_ = count;
}

int DbcsText::Assign(const char* text)
{
    Clear();
    if (IsEmptyText(text)) {
        return 0;
    }
    const int length = lstrlenA(text);
    if (length >= INT_MAX) {
        return 0;
    }
    char* block = static_cast<char*>(GlobalAlloc(GMEM_ZEROINIT, static_cast<SIZE_T>(length) + 1));
    if (!block) {
        return 0;
    }
    lstrcpyA(block, text);
    data_ = block;
    text_ = block;
    byteSize_ = length + 1;
    CountCharacters();
    return 1;
}

int DbcsText::CopyFrom(const DbcsText& other)
{
    Clear();
    return Assign(other.text_);
}

int DbcsText::Append(const char* text)
{
    if (!data_) {
        return Assign(text);
    }
    if (IsEmptyText(text)) {
        return 0;
    }
    const int length = lstrlenA(text);
    if (length > INT_MAX - byteSize_) {
        return 0;  // the size would not fit the 32-bit byte size: unchanged
    }
    const int newSize = byteSize_ + length;
    char* block = static_cast<char*>(GlobalAlloc(GMEM_ZEROINIT, static_cast<SIZE_T>(newSize)));
    if (!block) {
        return 0;
    }
    lstrcpyA(block, text_);
    lstrcatA(block, text);
    GlobalFree(data_);
    data_ = block;
    text_ = block;
    byteSize_ = newSize;
    CountCharacters();
    return 1;
}

int DbcsText::Mid(DbcsText& out, int start, unsigned int n) const
{
    if (!data_) {
        return 0;
    }
    // The Part's work block is 2n + 1 bytes. No part can be longer than the text itself, so the
    // block is capped at byteSize_ + 1 bytes: a huge n neither overflows the size nor asks for
    // gigabytes, and the block still holds every byte that can be copied and a terminator.
    const uint64_t wanted = 2ull * n + 1;
    const uint64_t cap = static_cast<uint64_t>(byteSize_) + 1;
    const SIZE_T blockSize = static_cast<SIZE_T>(wanted < cap ? wanted : cap);
    char* work = static_cast<char*>(GlobalAlloc(GMEM_ZEROINIT, blockSize));
    if (!work) {
        return 0;  // left open by the Part: 0 with out unchanged fits every caller
    }

    // Walk past start - 1 characters; the terminator counts as a one-byte character here, so a
    // start past the end leaves nothing to copy. A start below 1 skips the whole text as well.
    int offset = 0;
    const uint64_t skip = start < 1 ? UINT64_MAX : static_cast<uint64_t>(start) - 1;
    for (uint64_t skipped = 0; skipped < skip && offset < byteSize_; ++skipped) {
        offset += IsLeadByte(text_[offset]) ? 2 : 1;
    }

    // Copy up to n characters, a lead byte always with the byte after it.
    SIZE_T written = 0;
    for (unsigned int copied = 0; copied < n && offset < byteSize_ && text_[offset] != '\0'; ++copied) {
        if (IsLeadByte(text_[offset])) {
            work[written++] = text_[offset++];
            if (text_[offset] == '\0') {
                break;  // a lead byte right before the terminator is one character
            }
        }
        work[written++] = text_[offset++];
    }

    out.Assign(work);
    GlobalFree(work);
    return out.data_ ? 1 : 0;
}

int DbcsText::Right(DbcsText& out, unsigned int n) const
{
    if (n > static_cast<unsigned int>(characterCount_)) {
        return 0;
    }
    return Mid(out, static_cast<int>(characterCount_ - n + 1), n);
}

int DbcsText::Equals(const char* text, int caseFlag) const
{
    const int comparison = (caseFlag == 1) ? lstrcmpiA(text_, text) : lstrcmpA(text_, text);
    return comparison == 0 ? 1 : 0;
}

int DbcsText::Equals(const DbcsText& other, int caseFlag) const
{
    return Equals(other.text_, caseFlag);
}

int DbcsText::MidEquals(const DbcsText& other, int start, unsigned int n, int caseFlag) const
{
    DbcsText part;
    if (!Mid(part, start, n)) {
        return 0;
    }
    return part.Equals(other, caseFlag);
}

int DbcsText::MidEquals(const char* text, int start, unsigned int n, int caseFlag) const
{
    DbcsText comparand;
    comparand.Assign(text);  // a null or empty text stays empty and never matches a part
    if (!comparand.data_) {
        return 0;
    }
    return MidEquals(comparand, start, n, caseFlag);
}
