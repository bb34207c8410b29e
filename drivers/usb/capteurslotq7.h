// What the Q7 engine needs of the sensor object of one smart-sensor slot: its acquisition mode and
// its bus serial number. The card's sensor objects implement it; TCapteurSlotQ7 only remembers.
#pragma once

class ICapteurSlotQ7 {
public:
    virtual ~ICapteurSlotQ7() = default;
    virtual int Get_ModeAcq() = 0;
    virtual void Set_ModeAcq(int mode) = 0;
    virtual void Set_NS(int numeroSerie) = 0;
};

class TCapteurSlotQ7 final : public ICapteurSlotQ7 {
public:
    int Get_ModeAcq() override { return fModeAcq; }
    void Set_ModeAcq(int mode) override { fModeAcq = mode; }
    void Set_NS(int numeroSerie) override { fNS = numeroSerie; }
    int NS() const { return fNS; }

private:
    int fModeAcq = 0;
    int fNS = 0;
};
