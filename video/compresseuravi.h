// AVI writing for the video capture: a compressed AVI file written frame by frame, a recording
// recompressed into the copy kept beside a document (with progress and cancel), and the capture's
// preview geometry and frame period.
#pragma once

#include "video/image24.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct TAVIFileOptions {
    int32_t Largeur = 0;
    int32_t Hauteur = 0;
    // FFmpeg encoder ("mjpeg" by default).
    std::string Codec = "mjpeg";
    // 0 to 10000, as the codec dialogs give it.
    int32_t Qualite = 5000;
    // Frames per second as a fraction: the rate the frames really came at.
    int32_t ImagesParSeconde = 15;
    int32_t DiviseurImagesParSeconde = 1;
    std::string NomStream;
    int32_t IntervalleImagesCles = 15;
};

class TAVICompressor {
public:
    TAVICompressor();
    ~TAVICompressor();
    TAVICompressor(const TAVICompressor&) = delete;
    TAVICompressor& operator=(const TAVICompressor&) = delete;

    // Creates the file (an existing one is replaced); 0 on success, a negative FFmpeg code otherwise.
    int Open(const std::string& aNom, const TAVIFileOptions& aOptions);
    // Writes one frame of the options' size at aPosition (in periods of the options' rate; -1: the
    // one after the last written), then counts it. Positions skipped stay as empty (dropped) frames,
    // so that each frame keeps its time; a position at or before the last written is refused.
    int WriteFrame(const TImage24& aImage, int64_t aPosition = -1);
    // Creates the file for frames already compressed by the camera in the options' codec (MJPEG):
    // each packet is copied as it comes, one frame at aPosition as above.
    int OpenCopie(const std::string& aNom, const TAVIFileOptions& aOptions);
    int WritePaquet(const uint8_t* aDonnees, int aTaille, int64_t aPosition = -1);
    // Position of the last frame written (-1 before the first).
    int64_t DernierePosition() const { return FDernierePosition; }
    // Ends and closes the file; the first error met.
    int Close();
    int64_t StreamSize() const { return FStreamSize; }
    // Bytes in the file so far (0 when closed): after a written frame, the end of that frame.
    int64_t OctetsEcrits() const;

private:
    struct TDonnees;
    std::unique_ptr<TDonnees> d;
    int64_t FStreamSize = 0;
    int64_t FDernierePosition = -1;
};

// The video encoders of the installed FFmpeg that the AVI file takes, for pictures of that size, and
// whose frames FFmpeg's own decoder reads back as they were given (ErreurAllerRetour within
// kErreurAllerRetourMax) (FFmpeg's name and its description).
struct TCodecAVI {
    std::string Nom, Description;
};
std::vector<TCodecAVI> CodecsAVI(int aLargeur, int aHauteur);
// A short sequence of known pictures (colour gradients, a moving disc, plain colours) written by the
// encoder as the capture writes them, then decoded by FFmpeg's decoder: the largest mean difference
// per byte of a frame, out of 255; -1 when the encoder or the decoding fails.
double ErreurAllerRetour(const std::string& aCodec, int aLargeur, int aHauteur);
// Largest mean error per byte an offered encoder may make on a frame of the check: below 6/255, so
// that it keeps within 6/255 on other pictures too.
constexpr double kErreurAllerRetourMax = 5;

// Recompresses every frame of an AVI (or any video FFmpeg reads from a plain file) into aCible, as
// MJPEG or with aCompression's codec, quality and key frame interval, at the source's own frame rate,
// each frame at its own time (dropped frames stay dropped). The frames go into a new file beside aCible,
// renamed over it at the end; aProgression (frames done, frames in all, 0 when unknown) returns false to
// cancel. On failure or cancel nothing is left but an earlier aCible, untouched; false then.
bool RecompresseAVI(const std::string& aSource, const std::string& aCible,
                    const std::function<bool(int64_t, int64_t)>& aProgression = {},
                    const TAVIFileOptions* aCompression = nullptr);

// The picture of ratio aRapport (height / width) fitted in a control of that size, centred.
struct TRectangleApercu {
    int Gauche = 0, Haut = 0, Largeur = 0, Hauteur = 0;
};
TRectangleApercu Calcul_LTWH(double aRapport, int aLargeur, int aHauteur);
// The period per frame asked of the camera for a frame rate, in microseconds.
int64_t MicrosecondesParImage(int32_t aFPS);
