// Bench of the serial-instrument tests: a drivers folder of its own filled with copies of the sample
// driver, each with the ".ini" of its simulated instrument, and the call log they write.
#pragma once

#include "../chemins_construction.h"
#include "drivers/serie/appelpilote.h"
#include "drivers/serie/dllappareil.h"
#include "shared/runtime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

inline std::string CheminPiloteEssai(const std::string& variante = "PiloteEssai") {
    return std::string(CheminConstruction()) + "/tests/fixtures/pilotes_serie/lib" + variante + ".so";
}

class BancPilotesSerie : public ::testing::Test {
protected:
    void SetUp() override {
        char modele[] = "/tmp/pirox-serie-XXXXXX";
        ASSERT_NE(mkdtemp(modele), nullptr);
        racine_ = modele;
        dossier_ = racine_ + "/Pilotes";
        std::filesystem::create_directory(dossier_);
        chmod(dossier_.c_str(), 0755);
        journal_ = racine_ + "/journal.txt";
    }
    void TearDown() override {
        PiroxSetEscapeHook(nullptr);
        DelaisPilote() = TDelaisPilote{};
        std::error_code e;
        std::filesystem::remove_all(racine_, e);
    }

    // Copies a sample driver into the folder as lib<nom>.so with its settings (lines "cle=valeur").
    std::string Ajouter(const std::string& nom, const std::string& reglages, const std::string& variante = "PiloteEssai") {
        const std::string cible = dossier_ + "/lib" + nom + ".so";
        std::filesystem::copy_file(CheminPiloteEssai(variante), cible, std::filesystem::copy_options::overwrite_existing);
        chmod(cible.c_str(), 0755);
        std::ofstream(dossier_ + "/lib" + nom + ".ini") << reglages << "\njournal=" << journal_ << "\n";
        return cible;
    }

    std::vector<std::string> Journal() const {
        std::vector<std::string> lignes;
        std::ifstream f(journal_);
        std::string l;
        while (std::getline(f, l))
            lignes.push_back(l);
        return lignes;
    }
    void ViderJournal() const { std::ofstream(journal_, std::ios::trunc); }

    std::string racine_, dossier_, journal_;
};
