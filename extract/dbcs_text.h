// Text in the system ANSI code page, measured and addressed in characters (a lead byte
// and the byte after it are one character), and the scratch buffer handed to each name-hook call.
#pragma once

#include <windows.h>

// The scratch buffer each call of a name hook (folder_paths.h) receives from its caller. The hooks
// never write into it, so in this system it is always constructed and destroyed empty.
class ByteBuffer {
public:
    ByteBuffer() = default;
    virtual ~ByteBuffer();

    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    const BYTE* Data() const { return data_; }
    int Capacity() const { return capacity_; }
    int Length() const { return length_; }

private:
    BYTE* data_ = nullptr;  // a block of the process heap, or null
    int capacity_ = 0;      // bytes in that block
    int length_ = 0;        // bytes in use
};

// 1 when text is null or its first byte is the terminator, else 0.
int IsEmptyText(const char* text);

// The first byte of the last character of text by the system ANSI code page (a lead byte and the
// byte after it are one character); text itself when it is empty. The second byte of a double-byte
// character may be 0x5C, so whether a text ends in a separator is a question about this character,
// never about the last byte. A lead byte is never "\" or "/".
const char* LastCharacter(const char* text);

// A zero-terminated ANSI text in an exact, zero-filled GlobalAlloc block. Operations give 1 or 0;
// positions and counts are in characters, positions 1-based. Pointers from GetText/GetData stay
// valid only until the next change of the object.
class DbcsText {
public:
    DbcsText() = default;
    ~DbcsText();

    DbcsText(const DbcsText&) = delete;
    DbcsText& operator=(const DbcsText&) = delete;

    int Clear();
    int Assign(const char* text);
    int CopyFrom(const DbcsText& other);
    int Append(const char* text);

    // The last n characters into out. n above the character count: 0, out unchanged.
    int Right(DbcsText& out, unsigned int n) const;
    // Characters start .. start + n - 1 (cut at the end of the text) into out. An empty object:
    // 0, out unchanged; start outside 1..count or n == 0: 0, out emptied.
    int Mid(DbcsText& out, int start, unsigned int n) const;

    // caseFlag exactly 1 compares without case (lstrcmpiA), any other value with case (lstrcmpA).
    int Equals(const char* text, int caseFlag) const;
    int Equals(const DbcsText& other, int caseFlag) const;
    int MidEquals(const char* text, int start, unsigned int n, int caseFlag) const;
    int MidEquals(const DbcsText& other, int start, unsigned int n, int caseFlag) const;

    const char* GetText() const { return text_; }
    char* GetData() const { return data_; }
    int GetCharacterCount() const { return characterCount_; }
    int GetByteSize() const { return byteSize_; }

private:
    void CountCharacters();

    char* data_ = nullptr;     // GlobalAlloc block of exactly byteSize_ bytes, or null
    char* text_ = nullptr;     // always equal to data_
    int characterCount_ = 0;   // characters by the character rule
    int byteSize_ = 0;         // length of the text plus its terminator
};
