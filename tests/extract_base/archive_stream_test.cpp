#include "archive_stream.h"

#include <gtest/gtest.h>
