// FFmpeg's libraries are loaded on the first call of one of their functions (ffmpegalademande.cpp).
#pragma once

extern "C" {
#include <libavcodec/version_major.h>
#include <libavformat/version_major.h>
#include <libavutil/macros.h>
#include <libavutil/version.h>
#include <libswscale/version_major.h>
}

// The libraries by their versioned names, in the order they are opened.
inline constexpr const char* BibliothequesFFmpeg[] = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
};

// Loads them now if they are not yet; raises an error with a clear message when one cannot be.
void ChargeFFmpeg();
