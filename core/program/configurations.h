// The program's two configuration layers, created once at start, and what is derived from them:
// document filters, valid skins, sensor detection, the options password.
//
// Files: the read-only defaults of each edition are in <prefix>/share/pirox/Options/ (".cfg",
// ".cfl", and optionally ".opt", ".chr"); the program writes under $XDG_CONFIG_HOME/pirox/. A
// declaration file (".cfg", ".cfl") is read from there when an administrator put one there, else
// from the defaults; the option files (".opt", ".chr") are seeded from the defaults on first start.
#pragma once

#include "core/program/configurationfonctionlocal.h"
#include "core/program/configurationfonctionreseau.h"
#include "core/program/nomsprocessus.h"

#include <functional>
#include <string>

// Shows a message of the start (the main window installs its message box; stderr otherwise).
void SetAfficheurMessagesConfigurations(std::function<void(const std::string&)> afficheur);
void AfficheMessageConfigurations(const std::string& texte);

// Creates both layers (an error of the store propagates); with the process's names, or given ones.
void InitialiseConfigurations();
void InitialiseConfigurations(const TNomsProcessus& noms);
// Frees both layers (the local one saves its options).
void LibereConfigurations();

TConfiguration_Fonction_Reseau* Configuration_Fonction_Reseau();
TConfiguration_Fonction_Local* Configuration_Fonction_Local();
// The names the layers were created with (the process's names before that).
const TNomsProcessus& NomsConfigurations();

// Copies the default option files missing from the options folder.
void SemeOptionsParDefaut(const TNomsProcessus& noms);
// The declaration file to read: the written copy when present, else the read-only default.
std::string FichierDeclarations(const TNomsProcessus& noms, const std::string& suffixe);

// The settings file (in place of the registry): options folder + "pirox.conf", lines "key=value".
// Key "CleIntegrite" holds the integrity key of signed block files.
std::string LitReglage(const TNomsProcessus& noms, const std::string& cle, const std::string& defaut);

// Derived at creation.
const std::string& SuffixeDocument(); // "." + key 93
const std::string& FiltreDocument();
const std::string& FiltreOuverture();
const std::string& FiltreTexte();
const std::string& SkinsValides(); // one per line (CR), "XP Bleu" when none is listed
int32_t CouleurVersion();
int32_t TopVersion();
int32_t LeftVersion();
int32_t TopInfoSplach();
int32_t LeftInfoSplach();
bool ConversionPhCO2();

// The main window's start is running (sensor detection of the ZELK kind waits for its end).
void SetInitialisationEnCours(bool enCours);
bool DetectionCapteurAutorisee();

// Options password. The old scrambled form (kept for files written before): the same generator for
// both directions. A text not starting with 4 hexadecimal digits fails with a conversion error.
std::string ChiffreMotDePasse(const std::string& aMotDePasse);
std::string DechiffreMotDePasse(const std::string& aTexte);
// Stored form now: a salted slow hash (never reversible, never shown).
std::string HacheMotDePasse(const std::string& aMotDePasse);
// Stores the hash in key 82 of the shared layer.
void EnregistreMotDePasseOptions(const std::string& aMotDePasse);
// Checks a typed password against key 82; an old scrambled value that matches is replaced by its
// hash and the options saved. An empty key accepts only an empty password.
bool VerifieMotDePasseOptions(const std::string& aSaisi);
