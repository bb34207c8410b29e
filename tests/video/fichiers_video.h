#pragma once

#include "video/playervideo.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

// Frames of a recording (-1 when it does not open).
inline int64_t Images(const std::string& nom) {
    TPlayerVideo p;
    try {
        p.SetFileName(nom);
    } catch (const std::exception&) {
        return -1;
    }
    return p.Open() ? p.FrameCount() : -1;
}

// A file's bytes.
inline std::string Contenu(const std::string& nom) {
    std::ifstream f(nom, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}
