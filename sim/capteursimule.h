// A smart sensor in one slot of the simulated Q7 box: bus serial number, type, factory segment B,
// user segment C, acquisition mode, potentiometers, PWM output and a scriptable raw value; and the
// ready-made drop counter and conductimeter.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

#include "shared/carte.h"

struct TCapteurSimule {
    bool Present = false;
    uint32_t NumeroSerie = 0;
    // Type number reported by "J" (the sensor kind).
    int Type = 0;
    std::array<uint8_t, 64> SegmentB{};
    std::array<uint8_t, 64> SegmentC{};
    int Mode = 0;
    std::array<int, 256> Potentiometres{};
    int PWM = 0;
    // Raw value (10 bits) at t seconds; ValeurFixe when no script is given.
    std::function<int(double t)> Script;
    int ValeurFixe = 0;
    // The quantity the sensor is plunged in (pH of its buffer solution, sound level...), read by the
    // models below.
    double Grandeur = 0;
    // 10-bit value computed from the sensor's own settings (potentiometers, PWM, mode) at t seconds;
    // takes precedence over Script. The bus reading (command 9) of a modelled sensor is four times
    // that value, as the driver's means expect; its stream samples are the 10-bit value.
    std::function<double(const TCapteurSimule&, double t)> Modele;

    // A sensor measuring two quantities in turn (the conductimeter's current and voltage): raw value of
    // one or the other at t seconds. The box alternates them on the points of a stream once its "L1"
    // order names the sensor.
    std::function<double(const TCapteurSimule&, bool courant, double t)> ModeleAlterne;

    int ValeurAlternee(bool courant, double t) const {
        return static_cast<int>(std::lround(std::clamp(ModeleAlterne(*this, courant, t), 0.0, 1023.0)));
    }

    int Valeur(double t) const {
        if (Modele) return static_cast<int>(std::lround(std::clamp(Modele(*this, t), 0.0, 1023.0)));
        return Script ? Script(t) : ValeurFixe;
    }
    // The value read on the bus when it differs from the stream's (10 bits, read four times over as the
    // modelled sensors are).
    std::function<double(const TCapteurSimule&, double t)> ModeleBus;
    int ValeurBus(double t) const {
        if (ModeleBus) return 4 * static_cast<int>(std::lround(std::clamp(ModeleBus(*this, t), 0.0, 1023.0)));
        return Modele ? 4 * Valeur(t) : Valeur(t);
    }

    // Models of the sensor kinds that calibration scripts adjust.
    using TModele = std::function<double(const TCapteurSimule&, double)>;
    // An amplifier whose output rises with one potentiometer's code (0..63).
    static TModele ModelePotentiometre(int potentiometre, double base, double pente) {
        return [=](const TCapteurSimule& c, double) {
            return base + pente * c.Potentiometres[static_cast<size_t>(potentiometre)];
        };
    }
    // An offset set by the PWM output: PWM / 64 plus a fixed offset.
    static TModele ModelePWM(double decalage) {
        return [=](const TCapteurSimule& c, double) { return decalage + c.PWM / 64.0; };
    }
    // A pH probe behind an amplifier of gain 0.5 + 0.02 × the code of potentiometer 7 (steps per mV)
    // around 512: the probe gives 59.16 mV per pH unit away from 7 (Grandeur: the solution's pH), and
    // the PWM output adds its test voltage, (PWM - 32768) / 256 mV.
    static double GainPH(int code) { return 0.5 + 0.02 * code; }
    static TModele ModelePH() {
        return [](const TCapteurSimule& c, double) {
            return 512 + GainPH(c.Potentiometres[7]) * (59.16 * (c.Grandeur - 7.0) + (c.PWM - 32768) / 256.0);
        };
    }
    // A microphone behind an amplifier of gain 0.05 per code of potentiometer 0 (plus 0.2): a 1 kHz
    // tone of Grandeur dB (amplitude 10^(dB/20) / 100 steps before the amplifier) around 512.
    static double AmplitudeSon(double dB, int code) { return (0.2 + 0.05 * code) * std::pow(10.0, dB / 20) / 100; }
    static TModele ModeleSon() {
        return [](const TCapteurSimule& c, double t) {
            return 512 + AmplitudeSon(c.Grandeur, c.Potentiometres[0]) * std::sin(2 * M_PI * 1000 * t);
        };
    }

    // A drop counter's light gate: its output toggles at each drop, Grandeur drops a second falling
    // from t = debut (seconds), so it reads kGouttesHaut after an odd number of drops and kGouttesBas
    // after an even one (the driver counts the changes of raw div 600).
    static constexpr int kTypeCompteGouttes = 38;
    static constexpr int kGouttesBas = 100;
    static constexpr int kGouttesHaut = 900;
    static double NombreGouttes(double gouttesParSeconde, double debut, double t) {
        return t < debut ? 0.0 : std::floor(gouttesParSeconde * (t - debut));
    }
    static TModele ModeleGouttes(double debut = 0.0) {
        return [debut](const TCapteurSimule& c, double t) {
            return std::fmod(NombreGouttes(c.Grandeur, debut, t), 2.0) != 0 ? kGouttesHaut : kGouttesBas;
        };
    }
    static TCapteurSimule CompteGouttes(uint32_t numeroSerie, double gouttesParSeconde, double debut = 0.0) {
        TCapteurSimule c = Fait(numeroSerie, kTypeCompteGouttes, 1.0f, 0.0f);
        c.Grandeur = gouttesParSeconde;
        c.Modele = ModeleGouttes(debut);
        return c;
    }

    // A conductivity cell of constant k (cm-1, single at 24 of segment C): the sensor applies
    // kTensionKRZ volts across the solution (Grandeur: its conductance in siemens) and measures the
    // current. Voltage steps of kGainTensionKRZ volts (coefficient set 0: gain at 12, offset at 29 of
    // segment C), current steps of kGainCourantKRZ amperes (gain at 16, offset at 33). Mode 0 reports
    // the conductance (identifier 801), mode 1 the conductivity (1057). Outside the alternating
    // measurement its stream reads the voltage.
    static constexpr int kTypeConductimetre = 33;
    static constexpr double kTensionKRZ = 0.5;
    static constexpr float kGainTensionKRZ = 1e-3f;
    static constexpr float kGainCourantKRZ = 1e-6f;
    static TCapteurSimule Conductimetre(uint32_t numeroSerie, double conductance, int mode,
                                        float constanteCellule) {
        TCapteurSimule c = Fait(numeroSerie, kTypeConductimetre, kGainTensionKRZ, 0.0f, mode);
        EcrireSingle(c.SegmentC, 16, kGainCourantKRZ);
        EcrireSingle(c.SegmentC, 33, 0.0f);
        EcrireSingle(c.SegmentC, 24, constanteCellule);
        c.Grandeur = conductance;
        c.ModeleAlterne = [](const TCapteurSimule& s, bool courant, double) {
            return courant ? s.Grandeur * kTensionKRZ / kGainCourantKRZ : kTensionKRZ / kGainTensionKRZ;
        };
        c.Modele = [](const TCapteurSimule& s, double t) { return s.ModeleAlterne(s, false, t); };
        // Read on the bus (the calibration's readings in a given mode), mode 0 gives the current, so
        // that the conductance over the conductivity ratio follows the solution; mode 1 the voltage.
        c.ModeleBus = [](const TCapteurSimule& s, double t) { return s.ModeleAlterne(s, s.Mode == 0, t); };
        return c;
    }

    // The smart sensors of the box by family (CS_... of shared/carte.h): type number, modes (the first
    // one the default). The driver reports such a sensor as 768 + 256 x mode + type.
    struct TFamille {
        int32_t Genre;
        int Type;
        std::array<int, 4> Modes; // -1 past the last
    };
    static constexpr TFamille kFamilles[] = {
        {CS_GRUMAX, 63, {0, 1, -1, -1}}, {CS_MOLK, 36, {0, 1, -1, -1}},    {CS_FROV, 48, {0, 1, -1, -1}},
        {CS_VIRELMO, 40, {0, 1, -1, -1}}, {CS_DUMI, 43, {0, 1, 2, 3}},      {CS_NOSK, 61, {0, 2, -1, -1}},
        {CS_HAVRIM, 56, {0, 3, -1, -1}}, {CS_KIVO, 52, {0, 1, -1, -1}},     {CS_BOLRIN, 55, {0, 2, -1, -1}},
        {CS_PAVRI, 41, {2, 4, -1, -1}},  {CS_GRUMA, 58, {0, 2, -1, -1}},    {CS_MIRVO, 44, {0, -1, -1, -1}},
        {CS_VUDEX, 59, {0, -1, -1, -1}}};
    static const TFamille* Famille(int32_t genre) {
        for (const TFamille& f : kFamilles)
            if (f.Genre == genre) return &f;
        return nullptr;
    }
    // Gain of every coefficient set of these sensors: the raw value 0..1023 read as 0..10.23.
    static constexpr float kGainFamille = 0.01f;

    // A ready-made sensor of a kind of shared/carte.h (CS_Aucun or an unknown kind: an empty slot); mode
    // -1 or one the kind has not: its default. Grandeur is the measured quantity where the kind models
    // one (drops a second, conductance, pH), else the raw value it reads (a mid-scale 512 when 0).
    static TCapteurSimule ParGenre(int32_t genre, uint32_t numeroSerie, double grandeur, int mode = -1) {
        switch (genre) {
        case CS_CompteGouttes: return CompteGouttes(numeroSerie, grandeur);
        // Either conductimeter kind plugged in the other's mode reports that mode.
        case CS_Conductance: return Conductimetre(numeroSerie, grandeur, mode == 1 ? 1 : 0, 1.0f);
        case CS_Conductivite: return Conductimetre(numeroSerie, grandeur, mode == 0 ? 0 : 1, 1.0f);
        default: break;
        }
        const TFamille* f = Famille(genre);
        if (!f) return TCapteurSimule{};
        int m = f->Modes[0];
        if (std::find(f->Modes.begin(), f->Modes.end(), mode) != f->Modes.end() && mode >= 0) m = mode;
        TCapteurSimule c = Fait(numeroSerie, f->Type, kGainFamille, 0.0f, m);
        if (genre == CS_KIVO) {
            c.Grandeur = grandeur == 0 ? 7.0 : grandeur;
            c.Potentiometres[7] = 25;
            c.PWM = 32768;
            c.Modele = ModelePH();
        } else {
            c.Grandeur = grandeur == 0 ? 512.0 : grandeur;
            c.Modele = [](const TCapteurSimule& s, double) { return s.Grandeur; };
        }
        return c;
    }

    static void EcrireSingle(std::array<uint8_t, 64>& segment, int offset, float valeur) {
        if (offset >= 0 && offset + 4 <= 64) std::memcpy(segment.data() + offset, &valeur, 4);
    }
    // A sensor with coefficient set m = 0 of gain and offset in both segments, and its default mode
    // (byte 35 of segment B).
    static TCapteurSimule Fait(uint32_t numeroSerie, int type, float gain, float offset, int mode = 0) {
        TCapteurSimule c;
        c.Present = true;
        c.NumeroSerie = numeroSerie;
        c.Type = type;
        for (int m = 0; m < 4; ++m) {
            EcrireSingle(c.SegmentB, 19 + 4 * m, gain);
            EcrireSingle(c.SegmentC, 12 + 4 * m, gain);
        }
        // Segment B holds the mode at 35, then the offsets from 36; segment C its offsets from 29.
        for (int m = 0; m < 4; ++m) {
            EcrireSingle(c.SegmentB, 36 + 4 * m, offset);
            EcrireSingle(c.SegmentC, 29 + 4 * m, offset);
        }
        c.SegmentB[35] = static_cast<uint8_t>(mode);
        c.Mode = mode;
        return c;
    }
};
