/*
 * Builds a small form from a set of recording options and gives back a changed copy of them. The
 * constructor asks for the codecs usable at the given picture size and fills the editors from the
 * options. Nothing is written back on OK: the caller runs the dialog, checks that it was accepted,
 * then reads Options().
 */
#include "app/video/dialoguecompression.h"

#include "app/video/dialoguereglagescamera.h"
#include "core/base/langue/i18n.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using i18n::_;

TDialogueCompression::TDialogueCompression(const TAVIFileOptions& aOptions, int aLargeur, int aHauteur,
                                           QWidget* parent)
    : QDialog(parent), fOptions(aOptions), fCodecs(CodecsAVI(aLargeur, aHauteur)) {
    setObjectName("DialogueCompression");
    setWindowTitle(QString::fromStdString(TDialogueReglagesCamera::Titre(TBoiteDeDialogue::BD_CompressionVideo)));
    auto* colonne = new QVBoxLayout(this);
    auto* formulaire = new QFormLayout;
    colonne->addLayout(formulaire);
    Codec = new QComboBox(this);
    Codec->setObjectName("Codec");
    for (const TCodecAVI& c : fCodecs) {
        // The bare codec name travels as item data, so Options() does not have to take it out of
        // the displayed text.
        Codec->addItem(QString::fromStdString(c.Description + " (" + c.Nom + ")"), QString::fromStdString(c.Nom));
        // If the given codec is not in the list, the first entry stays selected.
        if (c.Nom == aOptions.Codec) Codec->setCurrentIndex(Codec->count() - 1);
    }
    formulaire->addRow(QString::fromStdString(_("Compresseur :")), Codec);
    Qualite = new QSpinBox(this);
    Qualite->setObjectName("Qualite");
    Qualite->setRange(0, 10000);
    Qualite->setSingleStep(100);
    Qualite->setValue(aOptions.Qualite);
    formulaire->addRow(QString::fromStdString(_("Qualité :")), Qualite);
    IntervalleImagesCles = new QSpinBox(this);
    IntervalleImagesCles->setObjectName("IntervalleImagesCles");
    IntervalleImagesCles->setRange(1, 300);
    // An interval of 0 is raised to 1, and the range brings 500 down to 300.
    IntervalleImagesCles->setValue(std::max(1, aOptions.IntervalleImagesCles));
    formulaire->addRow(QString::fromStdString(_("Image clé toutes les (images) :")), IntervalleImagesCles);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch(1);
    auto* ok = new QPushButton(QString::fromStdString(_("OK")), this);
    ok->setObjectName("BoutonOK");
    ok->setDefault(true);
    auto* annuler = new QPushButton(QString::fromStdString(_("Annuler")), this);
    annuler->setObjectName("BoutonAnnuler");
    boutons->addWidget(ok);
    boutons->addWidget(annuler);
    colonne->addLayout(boutons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
}

TAVIFileOptions TDialogueCompression::Options() const {
    // Starting from the given options keeps the fields that have no editor here.
    TAVIFileOptions o = fOptions;
    // With an empty codec list the index is -1 and the given codec stays.
    if (Codec->currentIndex() >= 0) o.Codec = Codec->currentData().toString().toStdString();
    o.Qualite = Qualite->value();
    o.IntervalleImagesCles = IntervalleImagesCles->value();
    return o;
}
