#pragma once
#include "ZelvanTable.h" // complete, so the members' table type is known to the meta-object system
#include <QObject>
#include <QVariant>

// The Kramers-Kronig test of an impedance spectrum: a weighted linear least-squares fit to a series R, C,
// L and RC elements of the caller's time constants. Returns the fitted curve and residuals relative to the
// fitted modulus; ChiSq keeps the chi-square of the last successful calculation.
class ZelvanKramersKronig : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double ChiSq READ ChiSq)

public:
    static constexpr const char* ClassName = "ZelvanKramersKronig";
    explicit ZelvanKramersKronig(QObject* parent = nullptr) : QObject(parent) {}

    // Omega holds frequencies in hertz; Zimag, Omega and W as long as Zreal; Tcs any length. Every value finite,
    // the frequencies and time constants above 0 (errors name Omega "Zfreq").
    Q_INVOKABLE ZelvanTable* Calculate(const QVariant& Zreal, const QVariant& Zimag, const QVariant& Omega,
                                       const QVariant& W, const QVariant& Tcs, const QString& ImpedanceUnits);

    double ChiSq() const { return m_chiSquare; }

private:
    double m_chiSquare = 0;
    int m_unknowns = 0;
};
