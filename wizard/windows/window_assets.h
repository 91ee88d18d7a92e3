// The pictures, prompt assets and texts built into the program from wizard/windows/. Pictures, icons
// and the prompt skin are byte sets (dimension count 1, byte count, then the file's bytes); the two
// texts are the files' GBK bytes followed by a zero byte. All of them are read-only data.
#pragma once

extern "C" {

extern const unsigned char BackgroundRedPicture[];
extern const unsigned char BackgroundYellowPicture[];
extern const unsigned char ClosePicture[];
extern const unsigned char StartButtonNormalPicture[];
extern const unsigned char StartButtonHighlightedPicture[];
extern const unsigned char StartButtonDimmedPicture[];
extern const unsigned char NextButtonNormalPicture[];
extern const unsigned char NextButtonHighlightedPicture[];
extern const unsigned char NextButtonDimmedPicture[];
extern const unsigned char BackButtonNormalPicture[];
extern const unsigned char BackButtonHighlightedPicture[];
extern const unsigned char BackButtonDimmedPicture[];
extern const unsigned char QuitButtonNormalPicture[];
extern const unsigned char QuitButtonHighlightedPicture[];
extern const unsigned char QuitButtonDimmedPicture[];
extern const unsigned char BrowseButtonNormalPicture[];
extern const unsigned char BrowseButtonHighlightedPicture[];
extern const unsigned char BrowseButtonDimmedPicture[];
extern const unsigned char FinishButtonPicture[];
extern const unsigned char ProgressTrackPicture[];
extern const unsigned char ProgressFillPicture[];
extern const unsigned char ContactBoxPicture[];
extern const unsigned char ContactBadgePicture[];

extern const unsigned char PromptIcon[];
extern const unsigned char MessageIcon[];
extern const unsigned char PromptSkin[];

extern const char LicenceText[];
extern const char ReadmeText[];

}
