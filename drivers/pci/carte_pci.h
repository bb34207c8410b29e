// The card object of the PCI card: the framework's card filled with its eight inputs of four ranges,
// its output, its four logic ports and its acquisition engine, over the card engine and the sensor
// identification. The output is driven only by the acquisitions.
#pragma once

#include "drivers/framework/carte.h"
#include "drivers/pci/bora.h"
#include "drivers/pci/moteurkaltopci.h"

#include <functional>
#include <memory>
#include <string>

// The library's table of sensor identifiers (0 until first read).
TypeTableauIDFCapteur& TableauIDFCapteurPCI();
// Where the cards' messages go when set (tests); otherwise to the document, or kept until the card
// gets one.
std::function<void(const std::string&)>& AvertissementPCI();

class TCarte_PCI : public TCarte {
public:
    TCarte_PCI() = default;
    // Forgets the presence answer, frees the identification and the engine (which releases the card).
    ~TCarte_PCI() override;
    void Initialize() override;

    HRESULT Present(WordBool* out) noexcept override;
    HRESULT Reset() noexcept override;
    HRESULT OffsetCAN(int32_t index, double* out) noexcept override;
    HRESULT AmpliCAN(int32_t index, double* out) noexcept override;
    HRESULT OffsetDAC(int32_t index, double* out) noexcept override;
    HRESULT AmpliDAC(int32_t index, double* out) noexcept override;
    // A message raised before the card had a document is shown once it has one.
    HRESULT InitG(IEdition* edition, IUnknown* traitement, int32_t reserve) noexcept override;

    // In differential mode, gives the partner input (aIndex + 4) mod 8 the range of input aIndex (its
    // active one when Value is -1).
    void AssureCoheranceCalibrePourModeDiff(int32_t aIndex, int32_t Value);
    bool ModeDifferentiel() const;
    // Restarts direct access when it runs, so that a new range takes effect.
    void RelanceAccesDirect();

    void Avertit(const std::string& texte);

    std::unique_ptr<TMoteurKaltoPCI> MoteurKaltoPCI;
    std::unique_ptr<TBora> Bora;

private:
    std::string fMessageEnAttente;
};
