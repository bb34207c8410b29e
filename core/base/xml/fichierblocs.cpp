#include "core/base/xml/fichierblocs.h"

#include "core/base/langue/i18n.h"
#include "core/base/xml/erreurxml.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace fichierblocs {

namespace {

void AjouteUnite(std::string& s, uint32_t u) {
    s += static_cast<char>(u & 0xFF);
    s += static_cast<char>((u >> 8) & 0xFF);
}

void AjouteUtf8(std::string& s, uint32_t cp) {
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

void AjouteUtf16LE(std::string& octets, std::string_view utf8) {
    size_t debut = octets.size();
    octets.resize(debut + utf8.size() * 2);
    char* o = octets.data() + debut;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* fin = p + utf8.size();
    while (p < fin) {
        // ASCII runs, the bulk of object XML.
        while (p < fin && *p < 0x80) {
            o[0] = static_cast<char>(*p++);
            o[1] = 0;
            o += 2;
        }
        if (p >= fin) break;
        uint32_t cp = 0xFFFD;
        size_t n = 1;
        unsigned char c = *p;
        if (c >= 0xC2 && c <= 0xDF && fin - p >= 2 && (p[1] & 0xC0) == 0x80) {
            cp = ((c & 0x1Fu) << 6) | (p[1] & 0x3Fu);
            n = 2;
        } else if (c >= 0xE0 && c <= 0xEF && fin - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
            cp = ((c & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
            n = 3;
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        } else if (c >= 0xF0 && c <= 0xF4 && fin - p >= 4 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80 &&
                   (p[3] & 0xC0) == 0x80) {
            cp = ((c & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
            n = 4;
            if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
        }
        p += n;
        size_t fait = static_cast<size_t>(o - octets.data());
        std::string tmp;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            AjouteUnite(tmp, 0xD800 | (cp >> 10));
            AjouteUnite(tmp, 0xDC00 | (cp & 0x3FF));
        } else {
            AjouteUnite(tmp, cp);
        }
        // n input bytes gave at most 2n output bytes: the buffer is large enough.
        std::memcpy(octets.data() + fait, tmp.data(), tmp.size());
        o = octets.data() + fait + tmp.size();
    }
    octets.resize(static_cast<size_t>(o - octets.data()));
}

std::string Utf16LEVersUtf8(std::string_view octets) {
    size_t n = octets.size() / 2;
    const auto* b = reinterpret_cast<const unsigned char*>(octets.data());
    std::string s;
    s.resize(n);
    size_t k = 0;
    // ASCII fast path into the pre-sized text.
    while (k < n && b[2 * k + 1] == 0 && b[2 * k] < 0x80) {
        s[k] = static_cast<char>(b[2 * k]);
        ++k;
    }
    if (k == n) return s;
    s.resize(k);
    s.reserve(n + n / 2);
    while (k < n) {
        uint32_t u = b[2 * k] | (uint32_t{b[2 * k + 1]} << 8);
        ++k;
        if (u >= 0xD800 && u <= 0xDBFF && k < n) {
            uint32_t v = b[2 * k] | (uint32_t{b[2 * k + 1]} << 8);
            if (v >= 0xDC00 && v <= 0xDFFF) {
                ++k;
                AjouteUtf8(s, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
        AjouteUtf8(s, u);
    }
    return s;
}

namespace {
class TFichier {
public:
    TFichier(const std::string& nom, int drapeaux, int verrou) : nom_(nom) {
        fd_ = ::open(nom.c_str(), drapeaux | O_CLOEXEC, 0666);
        if (fd_ < 0) return;
        if (::flock(fd_, verrou | LOCK_NB) != 0) {
            ::close(fd_);
            fd_ = -1;
            throw EErreurXML(i18n::_("Le fichier est utilisé par un autre programme : ") + nom);
        }
    }
    ~TFichier() {
        if (fd_ >= 0) ::close(fd_);
    }
    TFichier(const TFichier&) = delete;
    TFichier& operator=(const TFichier&) = delete;
    int fd() const { return fd_; }
    int Ferme() { return ::close(std::exchange(fd_, -1)); }

private:
    std::string nom_;
    int fd_ = -1;
};

[[noreturn]] void ErreurLecture(const std::string& nom) {
    throw EErreurXML(i18n::_("Impossible de lire le fichier : ") + nom + " (" + std::strerror(errno) + ")");
}
[[noreturn]] void ErreurEcriture(const std::string& nom) {
    throw EErreurXML(i18n::_("Impossible d'écrire le fichier : ") + nom + " (" + std::strerror(errno) + ")");
}
} // namespace

bool LitFichier(const std::string& nom, std::string& octets) {
    TFichier f(nom, O_RDONLY, LOCK_SH);
    if (f.fd() < 0) {
        if (errno == ENOENT) return false;
        ErreurLecture(nom);
    }
    struct stat st {};
    if (::fstat(f.fd(), &st) != 0) ErreurLecture(nom);
    if (!S_ISREG(st.st_mode)) {
        errno = EISDIR;
        ErreurLecture(nom);
    }
    if (static_cast<uint64_t>(st.st_size) > TailleMax)
        throw EErreurXML(i18n::_("Fichier trop volumineux : ") + nom);
    octets.assign(static_cast<size_t>(st.st_size), '\0');
    size_t lu = 0;
    while (lu < octets.size()) {
        ssize_t r = ::read(f.fd(), octets.data() + lu, octets.size() - lu);
        if (r < 0) {
            if (errno == EINTR) continue;
            ErreurLecture(nom);
        }
        if (r == 0) break;
        lu += static_cast<size_t>(r);
    }
    octets.resize(lu);
    return true;
}

void EcritFichier(const std::string& nom, std::string_view octetsUtf16, bool rewrite) {
    TFichier f(nom, O_RDWR | O_CREAT, LOCK_EX);
    if (f.fd() < 0) ErreurEcriture(nom);
    if (rewrite && ::ftruncate(f.fd(), 0) != 0) ErreurEcriture(nom);
    off_t fin = ::lseek(f.fd(), 0, SEEK_END);
    if (fin < 0) ErreurEcriture(nom);
    std::string_view morceaux[2] = {fin == 0 ? std::string_view("\xFF\xFE", 2) : std::string_view(),
                                    octetsUtf16};
    for (std::string_view m : morceaux) {
        while (!m.empty()) {
            ssize_t r = ::write(f.fd(), m.data(), m.size());
            if (r < 0) {
                if (errno == EINTR) continue;
                ErreurEcriture(nom);
            }
            m.remove_prefix(static_cast<size_t>(r));
        }
    }
    if (f.Ferme() != 0) ErreurEcriture(nom);
}

} // namespace fichierblocs
