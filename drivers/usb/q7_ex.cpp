/*
 * Moves a whole flash image, or one calibration record, between the program and a box reached
 * through the FTDI link. An outgoing image is hex text: it is checked in full, then sent block by
 * block, and each block is read back and compared. In the other direction the blocks are collected
 * in memory before the output file is opened. Bad input and failed reads raise an error, while
 * blocks that do not verify are counted. fDerniereAttente is the state that tells a silent link
 * from a plain mismatch.
 */
#include "drivers/usb/q7_ex.h"

#include "core/base/fichiers/fichierentree.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "drivers/usb/horlogeq7.h"
#include "drivers/usb/liaisonftdi.h"
#include "shared/identifiants_materiel.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using i18n::_;

namespace {
// Replaces the first occurrence of the mark; a text without it comes back unchanged. The inserted
// value is not scanned again, so a file name that itself contains %s is kept as it is.
std::string Remplace(std::string texte, const std::string& marque, const std::string& valeur) {
    size_t p = texte.find(marque);
    if (p != std::string::npos) texte.replace(p, marque.size(), valeur);
    return texte;
}

// The cast matters: isxdigit is undefined for a negative char, which a byte above 127 can be.
bool EstHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

std::string EnHex(const uint8_t* octets, size_t n) {
    std::string s;
    s.reserve(2 * n);
    for (size_t i = 0; i < n; ++i) s += HexQ7(octets[i], 2);
    return s;
}

// Bounded wait of a raw read-back: the box sends what it wrote right after the block.
constexpr uint64_t kAttenteRelectureMs = 2000;
} // namespace

TQ7_Ex::TQ7_Ex() : SortieProgression(&std::cout) {}

int TQ7_Ex::FileToFirmware(const std::string& aNomFichier) {
    // A firmware file is outside input: a pipe or a device is refused, never waited on.
    fichierentree::TFichierEntree f(aNomFichier);
    if (!f.Ouvert()) LeveErreurNiveau1(f.Message());
    const size_t taille = static_cast<size_t>(Q7_FIRMWARE_BLOCS) * Q7_FIRMWARE_LIGNES_PAR_BLOC *
                          Q7_FIRMWARE_LIGNE;
    // 94 blocks of 16 lines of 66 characters make 99264 bytes.
    std::string image(taille, '\0');
    size_t lu = 0;
    while (lu < taille) {
        const ssize_t r = ::read(f.fd(), image.data() + lu, taille - lu);
        // read may deliver less than asked, so the loop goes on from lu. A signal only repeats the
        // call; end of file or another error leaves lu short, which is reported after the loop.
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        lu += static_cast<size_t>(r);
    }
    if (lu != taille)
        LeveErreurNiveau1(Remplace(_("Fichier firmware trop court : %s"), "%s", aNomFichier));
    return ImageToFirmware(image);
}

void VerifierImageFirmware(const std::string& image) {
    const size_t taille = static_cast<size_t>(Q7_FIRMWARE_BLOCS) * Q7_FIRMWARE_LIGNES_PAR_BLOC *
                          Q7_FIRMWARE_LIGNE;
    if (image.size() != taille)
        LeveErreurNiveau1(Remplace(_("Image firmware de taille incorrecte : %s octets"), "%s",
                                   std::to_string(image.size())));
    // Every line is checked before the box is touched: a bad image must not half-overwrite its flash.
    const int lignes = Q7_FIRMWARE_BLOCS * Q7_FIRMWARE_LIGNES_PAR_BLOC;
    for (int l = 0; l < lignes; ++l) {
        const char* ligne = image.data() + static_cast<size_t>(l) * Q7_FIRMWARE_LIGNE;
        // 64 hex digits are 32 bytes, so 16 lines make one block of 512 bytes.
        bool ok = ligne[64] == '\r' && ligne[65] == '\n' && std::all_of(ligne, ligne + 64, EstHex);
        if (!ok)
            LeveErreurNiveau1(
                Remplace(_("Fichier firmware incorrect à la ligne %d"), "%d", std::to_string(l + 1)));
    }
}

int TQ7_Ex::ImageToFirmware(const std::string& image) {
    VerifierImageFirmware(image);
    EcritureAvecSynchronisation(std::string("X") + materiel::Q7_CODE_PROTECTION_ECRITURE + "7A00" +
                                    HexQ7(Q7_FIRMWARE_BLOCS, 2),
                                Q7_ATTENTE);
    HorlogeQ7().AttendreMs(100);
    std::ostream& sortie = *SortieProgression;
    // Prints 94 dots as a ruler; one star per block handled then fills the line below it.
    sortie << std::string(Q7_FIRMWARE_BLOCS, '.') << '\n';
    int echecs = 0;
    for (int b = 0; b < Q7_FIRMWARE_BLOCS; ++b) {
        std::string bloc;
        bloc.reserve(1024);
        for (int l = 0; l < Q7_FIRMWARE_LIGNES_PAR_BLOC; ++l)
            bloc.append(image, static_cast<size_t>(b * Q7_FIRMWARE_LIGNES_PAR_BLOC + l) * Q7_FIRMWARE_LIGNE,
                        64);
        // Reset before each block, so that a time-out left by an earlier exchange does not make a
        // simple mismatch look like a dead link.
        fDerniereAttente = TFinAttente::Recu;
        if (!EcrireBloc512(bloc)) {
            ++echecs;
            // A box that no longer takes or returns a block gets no more of them: the rest fails.
            if (fDerniereAttente == TFinAttente::DelaiEcoule) {
                // The failing block is already counted. With b = 10 this adds 83, for blocks 11 to
                // 93.
                echecs += Q7_FIRMWARE_BLOCS - 1 - b;
                break;
            }
        }
        sortie << '*' << std::flush;
    }
    sortie << '\n';
    return echecs;
}

bool TQ7_Ex::EcrireBloc512(const std::string& texte) {
    bool ok = EcrireDac(texte, Q7_FIRMWARE_TAILLE_BLOC);
    TEtatLiaisonQ7& e = EtatLiaisonQ7();
    THorlogeQ7& h = HorlogeQ7();
    std::string relu;
    relu.reserve(1024);
    uint64_t dernier = TickQ7();
    while (ok && relu.size() < 1024) {
        // Two digits stand for one byte: with 600 digits collected, 212 bytes are still asked for.
        int reste = static_cast<int>((1024 - relu.size()) / 2);
        int lus = LireFTDI(reste);
        if (lus > 0) {
            relu += EnHex(e.BufferEntree.data(), static_cast<size_t>(lus));
            // The delay restarts with each arrival, so it limits the silence and not the whole
            // read-back.
            dernier = TickQ7();
            continue;
        }
        // A requested stop is recorded like a time-out, which makes ImageToFirmware give up the
        // remaining blocks.
        if (ArretDemande(false) || TickQ7() - dernier > kAttenteRelectureMs) {
            fDerniereAttente = TFinAttente::DelaiEcoule;
            ok = false;
            break;
        }
        h.Ceder();
    }
    // The read-back is upper-case: an image written in lower case is still the same bytes.
    std::string attendu = texte;
    for (char& c : attendu) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!ok || relu != attendu) {
        *SortieProgression << "Erreur\n";
        return false;
    }
    return true;
}

void TQ7_Ex::FirmwareToFile(const std::string& aNomFichier) {
    std::string image;
    image.reserve(static_cast<size_t>(Q7_FIRMWARE_BLOCS) * Q7_FIRMWARE_LIGNES_PAR_BLOC * Q7_FIRMWARE_LIGNE);
    for (int b = 0; b < Q7_FIRMWARE_BLOCS; ++b) {
        bool ok = false;
        std::string reponse;
        // The address is the block's byte offset in four hex digits: block 93 gives 47616, that is
        // BA00.
        SynchoAvecReponse(ok,
                          std::string("H") + materiel::Q7_CODE_PROTECTION_ECRITURE + "H" +
                              HexQ7(static_cast<int64_t>(Q7_FIRMWARE_TAILLE_BLOC) * b, 4) + "200",
                          reponse, Q7_ATTENTE, -1);
        if (!ok || reponse.size() != 1024 || !std::all_of(reponse.begin(), reponse.end(), EstHex))
            LeveErreurNiveau1(
                Remplace(_("Lecture du firmware impossible (bloc %d)"), "%d", std::to_string(b)));
        for (int l = 0; l < Q7_FIRMWARE_LIGNES_PAR_BLOC; ++l) {
            image.append(reponse, static_cast<size_t>(l) * 64, 64);
            image += "\r\n";
        }
    }
    // Opened once the whole image is in memory, so a failed read leaves an existing file
    // untouched.
    std::ofstream f(aNomFichier, std::ios::binary | std::ios::trunc);
    if (!f) LeveErreurNiveau1(Remplace(_("Impossible de créer le fichier %s"), "%s", aNomFichier));
    f.write(image.data(), static_cast<std::streamsize>(image.size()));
    // Closing flushes the buffered data, so a full disk may show only here; the stream is
    // therefore tested afterwards.
    f.close();
    if (!f) {
        std::remove(aNomFichier.c_str());
        LeveErreurNiveau1(Remplace(_("Impossible de créer le fichier %s"), "%s", aNomFichier));
    }
}

bool TQ7_Ex::WriteCalibration(const TCalibrageQ7& aInfoDeCalibration) {
    EcritureAvecSynchronisation(std::string("Y") + materiel::Q7_CODE_PROTECTION_ECRITURE, Q7_ATTENTE);
    HorlogeQ7().AttendreMs(100);
    TEtatLiaisonQ7& e = EtatLiaisonQ7();
    // The record travels as its raw memory: changing the layout of TCalibrageQ7 changes what the
    // box receives.
    std::memcpy(e.BufferSortie.data(), &aInfoDeCalibration, 128);
    if (EcrireFTDI(128) != 128) return false;
    HorlogeQ7().AttendreMs(10);
    if (LireFTDI(128) != 128) {
        fDerniereAttente = TFinAttente::DelaiEcoule;
        return false;
    }
    return std::memcmp(e.BufferEntree.data(), &aInfoDeCalibration, 128) == 0;
}

// The last parameter is ignored. An exit code of 0 cannot be told from a refusal, a failed start
// or an end by a signal, since these give 0 too.
int LancerEtAttendre(const std::string& programme, const std::string& argument, int) {
    // The 1 counts a separating space: a program name of 200 characters leaves room for an
    // argument of 54.
    if (programme.size() + 1 + argument.size() > 255) return 0;
    // No shell: the argument reaches the program as one word, whatever it holds.
    std::vector<char*> argv;
    // argv needs writable characters, hence the copies, which must live until the spawn.
    std::string p = programme, a = argument;
    argv.push_back(p.data());
    if (!a.empty()) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so the program must be given by its path.
    if (posix_spawn(&pid, p.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return 0;
    int statut = 0;
    while (waitpid(pid, &statut, 0) < 0) {
        if (errno != EINTR) return 0;
    }
    return WIFEXITED(statut) ? WEXITSTATUS(statut) : 0;
}
