// Places the files of wizard/windows/ into .rdata. WINDOW_ASSETS_DIR is that folder's path, a string
// literal; CMake makes this source depend on every file named here.
#include "windows/window_assets.h"

// Two steps so that a macro argument such as __USER_LABEL_PREFIX__ is expanded before it is made a
// string; ASSET_STRING alone would yield the text "__USER_LABEL_PREFIX__".
#define ASSET_STRING(x) #x
// On i686, ASSET_SYMBOL(ClosePicture) becomes "_" "ClosePicture", joined to "_ClosePicture"; on
// x86_64 the prefix is empty, giving "ClosePicture", which matches the extern "C" names in
// window_assets.h.
#define ASSET_EXPAND(x) ASSET_STRING(x)
// C names carry a leading underscore on i686 and none on x86_64.
#define ASSET_SYMBOL(name) ASSET_EXPAND(__USER_LABEL_PREFIX__) #name

// A byte set: dimension count 1, byte count, the file.
#define EMBED_BYTE_SET(name, file)                                  \
    __asm__("\t.section .rdata,\"dr\"\n"                            \
            "\t.balign 4\n"                                         \
            "\t.globl " ASSET_SYMBOL(name) "\n" ASSET_SYMBOL(name) ":\n" \
            "\t.long 1\n"                                           \
            "\t.long 2f - 1f\n"                                     \
            "1:\t.incbin \"" WINDOW_ASSETS_DIR "/" file "\"\n"      \
            "2:\n"                                                  \
            "\t.text\n")

// A text: the file's bytes and a terminating zero.
#define EMBED_TEXT(name, file)                                      \
    __asm__("\t.section .rdata,\"dr\"\n"                            \
            "\t.globl " ASSET_SYMBOL(name) "\n" ASSET_SYMBOL(name) ":\n" \
            "\t.incbin \"" WINDOW_ASSETS_DIR "/" file "\"\n"        \
            "\t.byte 0\n"                                           \
            "\t.text\n")

// Each line emits a global label in .rdata, then the count 1, then the size the assembler computes
// as 2f - 1f, then the file; a 1000-byte file takes 4 + 4 + 1000 = 1008 bytes.
EMBED_BYTE_SET(BackgroundRedPicture, "pictures/background_red.png");
EMBED_BYTE_SET(BackgroundYellowPicture, "pictures/background_yellow.png");
// The numeric labels 1 and 2 may repeat because 1f and 2f name the nearest following one, so every
// line reuses them; each line ends by switching back to .text.
EMBED_BYTE_SET(ClosePicture, "pictures/close.png");
EMBED_BYTE_SET(StartButtonNormalPicture, "pictures/button_start_normal.png");
EMBED_BYTE_SET(StartButtonHighlightedPicture, "pictures/button_start_highlighted.png");
EMBED_BYTE_SET(StartButtonDimmedPicture, "pictures/button_start_dimmed.png");
EMBED_BYTE_SET(NextButtonNormalPicture, "pictures/button_next_normal.png");
EMBED_BYTE_SET(NextButtonHighlightedPicture, "pictures/button_next_highlighted.png");
EMBED_BYTE_SET(NextButtonDimmedPicture, "pictures/button_next_dimmed.png");
EMBED_BYTE_SET(BackButtonNormalPicture, "pictures/button_back_normal.png");
EMBED_BYTE_SET(BackButtonHighlightedPicture, "pictures/button_back_highlighted.png");
EMBED_BYTE_SET(BackButtonDimmedPicture, "pictures/button_back_dimmed.png");
EMBED_BYTE_SET(QuitButtonNormalPicture, "pictures/button_quit_normal.png");
EMBED_BYTE_SET(QuitButtonHighlightedPicture, "pictures/button_quit_highlighted.png");
EMBED_BYTE_SET(QuitButtonDimmedPicture, "pictures/button_quit_dimmed.png");
EMBED_BYTE_SET(BrowseButtonNormalPicture, "pictures/button_browse_normal.png");
EMBED_BYTE_SET(BrowseButtonHighlightedPicture, "pictures/button_browse_highlighted.png");
EMBED_BYTE_SET(BrowseButtonDimmedPicture, "pictures/button_browse_dimmed.png");
EMBED_BYTE_SET(FinishButtonPicture, "pictures/button_finish.png");
EMBED_BYTE_SET(ProgressTrackPicture, "pictures/progress_track.png");
EMBED_BYTE_SET(ProgressFillPicture, "pictures/progress_fill.png");
EMBED_BYTE_SET(ContactBoxPicture, "pictures/contact_box.png");
EMBED_BYTE_SET(ContactBadgePicture, "pictures/contact_badge.png");
// Icons and the prompt skin use the same byte-set layout as the pictures.
EMBED_BYTE_SET(PromptIcon, "pictures/prompt_icon.ico");
EMBED_BYTE_SET(MessageIcon, "pictures/message_icon.ico");
EMBED_BYTE_SET(PromptSkin, "pictures/prompt_skin.bin");
// Texts get no header and no alignment, just the bytes and one zero, so the symbol serves as the
// plain C string TextBoxProperties takes.
EMBED_TEXT(LicenceText, "licence.txt");
EMBED_TEXT(ReadmeText, "readme.txt");
