// Vertical markers on the plotting area's fourth layer: the document's acquisition markers (each
// shown or hidden per graph) and the "Vidéo" marker at the time of the video captured alongside.
#pragma once

#include "app/graph/outilsdebase.h"

#include <memory>
#include <string>

struct IMarqueur;

class TTraceurMarqueurVideo : public TOutilsDeBase {
public:
    explicit TTraceurMarqueurVideo(TFeuilleGraphique* f) : TOutilsDeBase(f) {}
    // The video marker on the layer, while the advanced window runs the video capture.
    void Trace();
};

class TTraceurMarqueurAcquisition : public TOutilsDeBase {
public:
    explicit TTraceurMarqueurAcquisition(TFeuilleGraphique* f);
    ~TTraceurMarqueurAcquisition() override;

    // Clears the layer and draws every marker (when markers are shown or video capture available).
    void TraceLesMarqueurAcquisition();
    // The marker placed last, on the layer and straight on the screen.
    void TraceLeDernierMarqueurAcquisition();
    void TraceLeMarqueurVideo(bool) {}
    // One vertical line with its label centred at the top; on the screen too with aDirect.
    void TraceMarqueur(double temps, const std::string& nom, const QColor& couleur, bool aDirect);

private:
    void TraceUnMarqueur(IMarqueur* m, bool aDirect);
    std::unique_ptr<TTraceurMarqueurVideo> fTraceurMarqueurVideo;
};
