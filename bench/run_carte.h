// The run benchmarks' loop: a card object built with an event counter, arrays bound to its first
// inputs, then one whole run (prepare and start) per iteration.
#pragma once

#include "drivers/framework/carte.h"
#include "shared/safearray.h"

#include "puits_evenements.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

// Inputs 0 to voies-1, n points each, period te in µs (0: the card's shortest for that many inputs);
// `absente` is the error reported when the card is not found.
template <class Carte>
void MesureRuns(benchmark::State& state, int32_t voies, int32_t n, double te, const char* absente) {
    ComPtr<Carte> carte = TCarte::Creer<Carte>();
    ComPtr<TPuitsEvenements> puits = TExceptionCOM::Create<TPuitsEvenements>();
    OleCheck(carte->Set_Events(puits.Get()));
    WordBool present = WB_FALSE;
    OleCheck(carte->Present(&present));
    if (!present) state.SkipWithError(absente);
    IAcquisition* acq = nullptr;
    OleCheck(carte->Acquisition(&acq));
    std::vector<std::unique_ptr<TSafeArrayDouble>> tableaux;
    OleCheck(acq->OrdreVoie_Vide());
    for (int32_t v = 0; v < voies; ++v) {
        OleCheck(acq->OrdreVoie_Ajoute(v));
        IEntrees* e = nullptr;
        OleCheck(carte->Entrees(v, &e));
        tableaux.push_back(std::make_unique<TSafeArrayDouble>(n));
        OleCheck(e->Set_DataX(tableaux.back().get()));
        tableaux.push_back(std::make_unique<TSafeArrayDouble>(n));
        OleCheck(e->Set_DataY(tableaux.back().get()));
    }
    if (te == 0) OleCheck(acq->DureeTeMin(voies, 0, &te));
    OleCheck(acq->Set_NombreDePoint(n));
    OleCheck(acq->Set_DureeEchantillonnage(te));
    for (auto _ : state) {
        OleCheck(acq->Preparer());
        int32_t lus = 0;
        OleCheck(acq->Start(&lus));
        if (lus != n) state.SkipWithError("run incomplet");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n * voies);
    OleCheck(carte->Set_Events(nullptr));
}
