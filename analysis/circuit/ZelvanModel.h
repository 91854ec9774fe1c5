#pragma once
// The equivalent-circuit model both circuit fits rest on: the compiled sections of a model file bound to
// element evaluators and wired into one network of elements and series/parallel combiners, evaluated
// with the partial derivatives of the impedance with respect to every model parameter.
#include "ModelFile.h"
#include "ZelvanComponentContract.h"

#include <QString>
#include <array>
#include <string>

class ZelvanModel
{
public:
    static constexpr int MaxParams = ModelFile::MaxParams;
    static constexpr int MaxEntries = ModelFile::MaxEntries;
    using Pair = std::array<double, 2>;

    struct ModelParam
    {
        std::string Name;
        double Initial = 0.0;
        int LLTest = 0;
        double LLValue = 0.0;
        int ULTest = 0;
        double ULValue = 0.0;
        std::string Units;
        std::string UnitsNormalized;
        double Last = 0.0;
    };

    struct ModelElement
    {
        ComponentFunction Evaluator = nullptr;
        std::array<int, ComponentMaxParams> ParamIndex{};
        int ParamCount = 0;
        Pair Z{};
        std::array<Pair, MaxParams> dZ{};
        std::array<double*, ComponentMaxParams> dZRefs{};
        std::array<const double*, ComponentMaxParams> paramRefs{};
    };

    struct ModelCombiner
    {
        bool parallel = false;
        std::array<int, ModelFile::EntryOperands> Operand{};
        Pair Z{};
        std::array<Pair, MaxParams> dZ{};
        const Pair* operandZ[2] = {};
        const std::array<Pair, MaxParams>* operandDZ[2] = {};
    };

    ZelvanModel() = default;
    ZelvanModel(const ZelvanModel&) = delete;
    ZelvanModel& operator=(const ZelvanModel&) = delete;

    // Keeps the path, reads the file and, on success, clears the work areas.
    bool Load(const QString& path);
    // Reads a model file; false for a file that cannot be read or breaks the format (see lastError()).
    bool Read(const QString& path);
    // Reads a model file's text (the plug-in table is not rescanned).
    bool ReadText(std::string_view text);
    void ResetWork();
    // Impedance and (with the derivatives switch) dZ/dp for every parameter at Frequency.
    void Evaluate();
    // Writes the parameters' last values into the model file.
    bool WriteLastValues();

    const Pair& rootZ() const { return *m_rootZ; }
    const Pair& rootDerivative(int p) const { return (*m_rootDZ)[size_t(p)]; }
    bool isLoaded() const { return Loaded != 0; }
    bool lmCompatible() const { return m_lmCompatible; }
    void setDerivatives(bool on) { m_derivatives = on; }
    bool derivatives() const { return m_derivatives; }
    int elementCount() const { return m_elementCount; }
    int combinerCount() const { return m_combinerCount; }
    const ModelElement& element(int i) const { return ModelElements[size_t(i)]; }
    const ModelCombiner& combiner(int i) const { return ModelCombiners[size_t(i)]; }
    const QString& lastError() const { return m_error; }

    int Loaded = 0;
    QString ModelPath;
    double Frequency = 0.0;
    int ParamCount = 0;
    std::array<double, MaxParams> ParamValues{};
    std::array<double, MaxParams> ParamErrors{};
    std::array<int, MaxParams> ParamLocks{};
    std::array<ModelParam, MaxParams> Params{};

private:
    bool bind(const ModelFile::Content& content);
    void wire();
    // Evaluate's body and its two builds (VexDispatch.h).
    void evaluateBody();
    void evaluateVex();
    void evaluateBaseline();

    std::array<ModelElement, MaxEntries> ModelElements{};
    std::array<ModelCombiner, MaxEntries> ModelCombiners{};
    int m_entryCount = 0;
    int m_elementCount = 0;
    int m_combinerCount = 0;
    const Pair* m_rootZ = nullptr;
    const std::array<Pair, MaxParams>* m_rootDZ = nullptr;
    bool m_lmCompatible = true;
    bool m_derivatives = true;
    QString m_error;
    static const Pair s_zero;
    static const std::array<Pair, MaxParams> s_zeroDZ;
};
