// Small clips and pictures written with FFmpeg's encoders for the video tests and benchmarks: every
// frame holds its content number as 12 black or white squares along the top, over a textured
// background, with an optional red disc at a known place.
#pragma once

#include <functional>
#include <cstdint>
#include <string>
#include <vector>

#include "video/image24.h"

struct TOptionsClip {
    int Largeur = 160;
    int Hauteur = 120;
    int NombreImages = 30;
    int ImagesParSeconde = 25;
    std::string Codec = "ffv1";    // "ffv1", "mjpeg" or "mpeg4"
    std::string Conteneur = "avi"; // FFmpeg's name of the file format ("avi", "mp4")
    int Gop = 12;
    // Content number of each frame (a frame repeating the previous number is a duplicate);
    // empty: frame i shows content i.
    std::vector<int> Contenus;
    // Time stamp of each frame in periods of ImagesParSeconde (a gap is a frame that came late);
    // empty: frame i at i.
    std::vector<int64_t> Instants;
    // The last frame's length written (without it an MP4's edit list leaves that frame out).
    bool DureeDerniere = true;
    // Centre of the red disc for a content number; none when empty.
    std::function<bool(int contenu, double& x, double& y)> Disque;
    int Rayon = 8;
};

constexpr uint32_t kRougeDisque = 0x0000FF; // red in the low byte

// The picture of one content number.
TImage24 ImageClip(const TOptionsClip& options, int contenu);
// Writes the clip; false when FFmpeg refused.
bool EcritClip(const std::string& nom, const TOptionsClip& options);
// Writes one picture as a JPEG ("mjpeg") or BMP ("bmp") file.
bool EcritImageFichier(const std::string& nom, const TImage24& image, const std::string& codec);
// The content number read back from the squares of a frame (-1 when unreadable).
int LitCompteur(const TImage24& image);
// Zeroes the data of the given frames of an AVI (their chunks in "movi", in order), as a damaged
// disk or an interrupted copy leaves them; false when the file is not such an AVI.
bool EffaceImagesAVI(const std::string& nom, int premiere, int derniere);
