// PayloadArchive: the application's complete file set, the ZIP archive ombrel.zip, as a byte set
// in the program's read-only data. Little-endian layout:
//   offset 0  int32  dimension count, 1
//   offset 4  int32  byte count of the archive, 38442807
//   offset 8         the archive file's bytes, unchanged
// It is referred to by address only; nothing copies or frees it.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

extern const unsigned char PayloadArchive[];

#ifdef __cplusplus
}
#endif
