#pragma once
#include "ZelvanTable.h" // complete, so the members' table type is known to the meta-object system
#include <QObject>
#include <QVariant>

// The discrete Fourier transform of a real sequence: the first half of the spectrum divided by the
// transform length, as a table of real and imaginary parts.
class ZelvanFFT : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* ClassName = "ZelvanFFT";
    explicit ZelvanFFT(QObject* parent = nullptr) : QObject(parent) {}

    // The transform length is the power of two nearest to the count in the logarithm (1400 values: 1024);
    // a shorter input is padded with zeros. One row per index below count/2. Every value must be finite.
    Q_INVOKABLE ZelvanTable* Calculate(const QVariant& Data);
};
