/* Places ombrel.zip, as built by make_archive.py, whole into .rdata behind the two int32 fields
   of the byte set. PAYLOAD_ARCHIVE_FILE is the archive's path, a string literal. */
#include "payload_archive.h"

#define PAYLOAD_STRING(x) #x
#define PAYLOAD_EXPAND(x) PAYLOAD_STRING(x)
/* C names carry a leading underscore on i686 and none on x86_64. */
#define PAYLOAD_SYMBOL PAYLOAD_EXPAND(__USER_LABEL_PREFIX__) "PayloadArchive"

__asm__("\t.section .rdata,\"dr\"\n"
        "\t.globl " PAYLOAD_SYMBOL "\n"
        PAYLOAD_SYMBOL ":\n"
        "\t.long 1\n"
        "\t.long 2f - 1f\n"
        "1:\t.incbin " PAYLOAD_EXPAND(PAYLOAD_ARCHIVE_FILE) "\n"
        "2:\n"
        "\t.text\n");
