// Which card driver is loaded, and the frames kept in step with it: at first show, when the options
// change the card, on USB plug events, and while idle (the card's presence).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class TControleAcquisition;
class TDetectionUSB;

class TChangementCarte {
public:
    explicit TChangementCarte(TControleAcquisition& controle);
    ~TChangementCarte();

    // Loads the configured driver and sets up the card-dependent parts.
    void InitialiseCarte();
    // (Re)initialises the card and the frames.
    void ChangementCarte();
    // Presence check: panels enabled or disabled.
    void DesactiveSiPasDeCarte();
    // Idle check: reacts when the presence changed since the last check.
    void SurveilleEtatCarte();
    void ChangementEtatCarte(bool aPasDeCarte);
    // A plug event (type: card kind); without sender, the start-up check.
    void Detection_Tavomirel_Event(bool avecSender, int32_t type, bool branche);
    // No card, or the library reports it absent.
    bool PasDeCarte() const;

    TDetectionUSB& Detection() { return *fDetection; }
    // Plug events that came during a run, handled once it is over.
    void TraiteEvenementsEnAttente();

    // The card kind after a plug event (the start-up check without sender), from the kinds seen
    // plugged and the allowed ones; the current kind when nothing calls for a change, 0 when the
    // change finds no kind.
    static int32_t TypeApresEvenement(bool avecSender, int32_t type, bool branche, int32_t courant,
                                      const std::set<int32_t>& vus, const std::function<bool(int32_t)>& autorisee);

private:
    void Branche(int32_t type, bool branche);

    TControleAcquisition& fControle;
    std::unique_ptr<TDetectionUSB> fDetection;
    bool fAbsenceVue = false;
    bool fEntreesDesactivees = false;
    std::vector<std::pair<int32_t, bool>> fEnAttente;
};
