// Journal of the hub and card fixtures: one line per event, appended to the file named by
// PIROX_JOURNAL_FIXTURES (nothing when it is unset).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

inline void Journal(const std::string& ligne) {
    const char* nom = std::getenv("PIROX_JOURNAL_FIXTURES");
    if (!nom || !*nom) return;
    if (FILE* f = std::fopen(nom, "a")) {
        std::fprintf(f, "%s\n", ligne.c_str());
        std::fclose(f);
    }
}

// Records the library's loading and unloading.
struct TJournalChargement {
    std::string nom;
    explicit TJournalChargement(std::string n) : nom(std::move(n)) { Journal(nom + " charge"); }
    ~TJournalChargement() { Journal(nom + " decharge"); }
};

#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))
