// The compression of the recordings ("Configure compréssion"): the codec among those the installed
// FFmpeg offers for the AVI file at the camera's size, the quality (0 to 10000) and the key frame
// interval. OK keeps the choice, Annuler leaves it.
#pragma once

#include "video/compresseuravi.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QSpinBox;

class TDialogueCompression : public QDialog {
    Q_OBJECT
public:
    TDialogueCompression(const TAVIFileOptions& aOptions, int aLargeur, int aHauteur, QWidget* parent = nullptr);
    // The options given with the choice made.
    TAVIFileOptions Options() const;
    const std::vector<TCodecAVI>& Codecs() const { return fCodecs; }

    QComboBox* Codec = nullptr;
    QSpinBox* Qualite = nullptr;
    QSpinBox* IntervalleImagesCles = nullptr;

private:
    TAVIFileOptions fOptions;
    std::vector<TCodecAVI> fCodecs;
};
