// Escape stopping a long computation on the user-interface thread: now and then the pending events
// are served so that the key is seen (and taken, so that it closes no window), while every other
// input (clicks, other keys, wheel, closing a window, drops) is ignored until the computation ends,
// so that nothing starts or closes under it.
#pragma once

#include <memory>

class QObject;

class TArretCalcul {
public:
    TArretCalcul();
    ~TArretCalcul();
    TArretCalcul(const TArretCalcul&) = delete;
    TArretCalcul& operator=(const TArretCalcul&) = delete;

    // Serves the pending events; true once Escape has been pressed.
    bool Demande();
    // Whether Escape was pressed during the computation and the computation took that stop (its
    // poll of the key saw it); to be asked before the end.
    bool Arrete() const;

private:
    std::unique_ptr<QObject> fFiltre;
};
