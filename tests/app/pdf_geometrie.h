// Where a printed PDF put its texts and pictures, read back with poppler's tools: the words' boxes
// (pdftotext -bbox) and a page drawn at 72 dots per inch (pdftoppm), both in points from the page's
// top left corner.
#pragma once

#include "tests/core/demarrage_processus.h"

#include <QDate>
#include <QImage>
#include <QLocale>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct TMotPdf {
    double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    std::string Texte;
};

// The words of that page (from 1), in reading order.
inline std::vector<TMotPdf> MotsPdf(const std::string& pdf, int page, const std::string& dossier) {
    const std::string html = pdf + ".mots.html";
    TProcessusTest p("/usr/bin/pdftotext",
                     {"-bbox", "-f", std::to_string(page), "-l", std::to_string(page), pdf, html}, {}, dossier);
    EXPECT_EQ(p.Attend(std::chrono::seconds(60)), 0) << p.Sortie();
    std::ifstream f(html);
    std::stringstream s;
    s << f.rdbuf();
    std::vector<TMotPdf> mots;
    static const QRegularExpression mot(
        R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re");
    for (auto it = mot.globalMatch(QString::fromStdString(s.str())); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        mots.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                        m.captured(4).toDouble(), m.captured(5).toStdString()});
    }
    return mots;
}

// The lowest edge of the words of the page that read `texte` (-1 when none does).
inline double BasMotsPdf(const std::vector<TMotPdf>& mots, const std::string& texte) {
    double bas = -1;
    for (const TMotPdf& m : mots)
        if (m.Texte == texte) bas = std::max(bas, m.Y1);
    return bas;
}

// That page drawn at 72 dots per inch: one pixel a point.
inline QImage PagePdf(const std::string& pdf, int page, const std::string& dossier) {
    const std::string png = pdf + ".page";
    TProcessusTest p("/usr/bin/pdftoppm",
                     {"-r", "72", "-f", std::to_string(page), "-l", std::to_string(page), "-singlefile", "-png",
                      pdf, png},
                     {}, dossier);
    EXPECT_EQ(p.Attend(std::chrono::seconds(60)), 0) << p.Sortie();
    return QImage(QString::fromStdString(png + ".png"));
}

// The first row at or under `depuis` where a picture starts: a row whose drawn pixels span more than
// half the page's width, as no line of text does (-1 when none does).
inline int HautImagePdf(const QImage& page, int depuis) {
    for (int y = std::max(0, depuis); y < page.height(); ++y) {
        int marques = 0;
        for (int x = 0; x < page.width(); ++x)
            marques += qGray(page.pixel(x, y)) < 250 ? 1 : 0;
        if (marques * 2 > page.width()) return y;
    }
    return -1;
}

// Whether a PDF's text holds the date in the language's short format, either day of the run. The
// direction marks are not kept in a PDF's text, a right-to-left date may read in the page's visual
// order (its groups reversed) and its groups as separate words: blanks are not compared.
inline bool DateImprimee(std::string texte, const QLocale& langue, const std::vector<QDate>& jours) {
    for (const char* marque : {"\u200f", "\u200e", "\u061c", " "})
        for (size_t k; (k = texte.find(marque)) != std::string::npos;) texte.erase(k, std::strlen(marque));
    for (const QDate& d : jours) {
        QString date = langue.toString(d, QLocale::ShortFormat);
        date.remove(QChar(0x200f)).remove(QChar(0x200e)).remove(QChar(0x061c)).remove(' ');
        QStringList groupes = date.split('/');
        std::reverse(groupes.begin(), groupes.end());
        for (const QString& lu : {date, groupes.join('/')})
            if (texte.find(lu.toStdString()) != std::string::npos) return true;
    }
    return false;
}
