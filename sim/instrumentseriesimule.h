// A serial instrument simulated behind a pseudo-terminal: the driver opens the terminal's device
// path as it would a real port (termios), and the instrument answers its identity query
// "IDN?\r" with "PIROX-<genre>\r". It can be silenced (no answer) to simulate an instrument that
// stops answering.
#pragma once

#include <atomic>
#include <string>
#include <thread>

class TInstrumentSerieSimule {
public:
    // genre: the sample drivers' kind ("oscilloscope", "chimie", "commande", "spectro").
    explicit TInstrumentSerieSimule(std::string genre);
    ~TInstrumentSerieSimule();
    TInstrumentSerieSimule(const TInstrumentSerieSimule&) = delete;
    TInstrumentSerieSimule& operator=(const TInstrumentSerieSimule&) = delete;

    // The device path the driver opens ("/dev/pts/N"); empty when no terminal could be opened.
    const std::string& Chemin() const { return chemin_; }
    void Muet(bool muet) { muet_ = muet; }
    // Identity queries answered so far.
    int Reponses() const { return reponses_; }

private:
    void Servir();

    std::string genre_;
    std::string chemin_;
    int maitre_ = -1;
    int esclave_ = -1;
    std::atomic<bool> fin_{false};
    std::atomic<bool> muet_{false};
    std::atomic<int> reponses_{0};
    std::thread service_;
};
