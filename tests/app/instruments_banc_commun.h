// What the in-process instruments of the instrument windows' tests share: a call log, the answers
// of the drivers' getters, a driver list with the port table COM1..COMn, and a fixture whose questions
// are written down and answered from a list.
#pragma once

#include "app/main/questionneur.h"
#include "application_test.h"
#include "drivers/serie/dllappareil.h"
#include "drivers/serie/portscom.h"
#include "shared/runtime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using TJournalAppels = std::shared_ptr<std::vector<std::string>>;

inline std::string NombreJournal(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}

// A getter's answer.
template <class T, class V> HRESULT Reponse(T* out, const V& v) {
    *out = v;
    return S_OK;
}
inline HRESULT ReponseBooleen(WordBool* out, bool v) {
    return Reponse(out, static_cast<WordBool>(v ? -1 : 0));
}

// The port table COM1..COMn, the machine's own ports left out.
inline void PortsEssai(int n) {
    std::vector<std::string> lignes;
    for (int i = 1; i <= n; ++i)
        lignes.push_back("COM" + std::to_string(i) + ": = port " + std::to_string(i));
    EnumererPortsCOMDepuis(lignes);
}

// A driver list of in-process instruments T, each entered through its interface I.
template <class T, class I> struct TBancPilotes {
    TGestionDLLAppareil Dll{"Fct_Create", "/nonexistent"};
    std::vector<ComPtr<T>> Appareils;

    template <class... A> T& AjouteAppareil(A&&... arguments) {
        ComPtr<T> a(new T(std::forward<A>(arguments)...));
        Dll.Ajouter(std::make_unique<TDLLAppareil>(ComPtr<IAppareilSerie>(static_cast<I*>(a.Get()))));
        Appareils.push_back(a);
        return *a;
    }
    static void Ports(int n) { PortsEssai(n); }
};

// The port table COM1, COM2 without the machine's ports; each question is added to `messages` and
// answered by the first of `reponses` ("Oui" once they are used up).
class TInstrumentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        AssureApplication();
        ContextePortsCOM().RacineSys = "/nonexistent";
        ContextePortsCOM().FichierSupplementaires = "/nonexistent";
        PortsEssai(2);
        TQuestionneur::InstalleRepondeur([this](TTypeDialogue, const std::string& texte, uint32_t) {
            messages.push_back(texte);
            if (reponses.empty()) return reponse::Oui;
            const int32_t r = reponses.front();
            reponses.erase(reponses.begin());
            return r;
        });
    }
    void TearDown() override {
        TQuestionneur::InstalleRepondeur({});
        ContextePortsCOM() = TContextePortsCOM{};
        ViderPortsCOM();
    }

    std::vector<std::string> messages;
    std::vector<int32_t> reponses;
};
