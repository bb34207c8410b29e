// Shared pieces of the document benchmarks: temporary file names, the curves' arrays, the save and
// open through the program's file layer, and the plain writer and reader of the same hexadecimal
// digits that the save and open are compared with.
#pragma once

#include "banc.h"
#include "core/program/document/fichierdocument.h"
#include "core/program/document/lecturedocument.h"
#include "tests/document/blocs_librairie.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace banc {

// A file of the temporary folder, named after the process.
inline std::string Fichier(const char* nom) {
    return (std::filesystem::temp_directory_path() /
            ("pirox-bench-" + std::to_string(::getpid()) + "-" + nom))
        .string();
}

// The abscissa (y false) or ordinate of a curve.
inline ComPtr<ICourbe1D> Variable(const ComPtr<ICourbe2D>& c, bool y) {
    ComPtr<ICourbe1D> v;
    OleCheck(y ? c->Get_Y(v.Put()) : c->Get_X(v.Put()));
    return v;
}

// The arrays of all curves, abscissa then ordinate of each.
inline std::vector<PSafeArray> Colonnes(ICourbes2D& courbes) {
    std::vector<PSafeArray> r;
    int32_t n = 0;
    OleCheck(courbes.Get_NbElement(&n));
    for (int32_t k = 0; k < n; ++k) {
        ComPtr<ICourbe2D> c;
        OleCheck(courbes.Get_Courbe(k, c.Put()));
        for (bool y : {false, true}) {
            PSafeArray a = nullptr;
            OleCheck(Variable(c, y)->Get_Data(&a));
            r.push_back(a);
        }
    }
    return r;
}

// The document saved as the program saves it (a new file, synced, renamed over the old one).
inline void Enregistre(IEdition& e, const std::string& nom) {
    fichierdocument::Enregistre(nom, [&](const std::string& fichier) {
        bool nouveau = true;
        for (const TBlocLibrairie& b : BlocsEcrits) {
            OleCheck(
                b.Gestionnaire(e).As<IFichierXML>()->Write(fichier, b.Tag, nouveau ? WB_TRUE : WB_FALSE));
            nouveau = false;
        }
    });
}

// The document opened as the program opens it (the file decoded, its blocks checked, each block read).
inline void Ouvre(IEdition& e, const std::string& nom) {
    std::string texte;
    bool ansi = false;
    fichierdocument::TColonnesLues colonnes;
    if (!fichierdocument::LitParColonnes(nom, texte, ansi, {}, colonnes))
        throw std::runtime_error("document absent");
    std::vector<fichierdocument::TBlocDocument> blocs;
    for (const TBlocLibrairie& b : BlocsEcrits)
        blocs.push_back({b.Tag, b.Tag});
    if (fichierdocument::ControleBlocs(texte, blocs).Endommage())
        throw std::runtime_error("document endommagé");
    for (const TBlocLibrairie& b : BlocsEcrits)
        OleCheck(b.Gestionnaire(e).As<IDataXML>()->Set_DataXML(b.Tag, texte));
}

inline void EcritTout(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t r = ::write(fd, p, n);
        if (r <= 0) throw std::runtime_error("écriture");
        p += r;
        n -= static_cast<size_t>(r);
    }
}

// Plain writer: the byte-order mark, then 16 hexadecimal digits a value as UTF-16LE, in pieces of
// 1 MiB; the file synced.
inline void ReferenceEcriture(const std::vector<PSafeArray>& colonnes, const std::string& nom) {
    static const char hex[] = "0123456789ABCDEF";
    const int fd = ::open(nom.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error(nom);
    std::vector<char> tampon(size_t{1} << 20);
    size_t j = 0;
    tampon[j++] = '\xFF';
    tampon[j++] = '\xFE';
    for (PSafeArray a : colonnes) {
        for (size_t i = 0; i < a->Size(); ++i) {
            if (j + 32 > tampon.size()) {
                EcritTout(fd, tampon.data(), j);
                j = 0;
            }
            uint64_t b;
            std::memcpy(&b, a->Data() + i, 8);
            for (int k = 15; k >= 0; --k) {
                tampon[j + 2 * static_cast<size_t>(k)] = hex[b & 0xF];
                tampon[j + 2 * static_cast<size_t>(k) + 1] = 0;
                b >>= 4;
            }
            j += 32;
        }
    }
    EcritTout(fd, tampon.data(), j);
    if (::fsync(fd) != 0) throw std::runtime_error("fsync");
    ::close(fd);
}

// Plain reader: the file read in pieces of 1 MiB, every 16 UTF-16LE digits into a value of the
// columns, filled one after the other.
inline void ReferenceLecture(const std::string& nom, const std::vector<std::span<double>>& colonnes) {
    const int fd = ::open(nom.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error(nom);
    std::vector<char> tampon((size_t{1} << 20) + 32);
    size_t reste = 0, colonne = 0, index = 0;
    bool debut = true;
    for (;;) {
        const ssize_t r = ::read(fd, tampon.data() + reste, tampon.size() - reste);
        if (r < 0) throw std::runtime_error("lecture");
        const size_t n = reste + static_cast<size_t>(r);
        size_t p = debut ? 2 : 0;
        debut = false;
        for (; p + 32 <= n && colonne < colonnes.size(); p += 32) {
            uint64_t b = 0;
            for (int k = 0; k < 16; ++k) {
                const char c = tampon[p + 2 * static_cast<size_t>(k)];
                b = (b << 4) | static_cast<uint64_t>(c <= '9' ? c - '0' : c - 'A' + 10);
            }
            std::memcpy(colonnes[colonne].data() + index, &b, 8);
            if (++index == colonnes[colonne].size()) {
                index = 0;
                ++colonne;
            }
        }
        reste = n - p;
        std::memmove(tampon.data(), tampon.data() + p, reste);
        if (r == 0) break;
    }
    ::close(fd);
}

} // namespace banc
