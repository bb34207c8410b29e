// Temporary folder of the configuration, card, hub and block file tests, and file helpers.
#pragma once

#include "core/base/xml/fichierblocs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

class DossierTemporaire : public ::testing::Test {
protected:
    // prefixe names the folder, which ends in six random characters.
    explicit DossierTemporaire(std::string prefixe = "pirox-config-") : prefixe_(std::move(prefixe)) {}
    void SetUp() override {
        std::string modele = (std::filesystem::temp_directory_path() / (prefixe_ + "XXXXXX")).string();
        ASSERT_NE(mkdtemp(modele.data()), nullptr);
        dossier_ = modele;
    }
    void TearDown() override { std::filesystem::remove_all(dossier_); }
    std::string Chemin(const std::string& nom) const { return (dossier_ / nom).string(); }

    static std::string Octets(const std::string& chemin) {
        std::ifstream f(chemin, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    static void Ecrit(const std::string& chemin, const std::string& octets) {
        std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
        f << octets;
    }
    // UTF-8 text of a UTF-16LE block file after its byte-order mark.
    static std::string Texte(const std::string& chemin) {
        const std::string o = Octets(chemin);
        return o.size() < 2 ? std::string() : fichierblocs::Utf16LEVersUtf8(std::string_view(o).substr(2));
    }

    std::filesystem::path dossier_;

private:
    std::string prefixe_;
};
