#pragma once
// A register driver that books receipts on paper: it records every receipt,
// payment and register operation the driver object asks of it, with the
// arguments it got, and fails where the plan says. Made through the factory's
// test hook for one model with the capability flags a test chooses.

#include "factory.h"
#include "ovradrv.h"

#include <memory>
#include <string>
#include <vector>

struct ReceiptPlan {
    std::vector<std::string> calls;
    // Planned failures: a call of the operation, after `skip` calls that pass,
    // fails with the code and the bad parameter; each entry once.
    struct Failure {
        std::string operation;
        int code;
        int param;
        int skip;
    };
    std::vector<Failure> failures;
    // What the register reports.
    int chequeState = 0;
    int pointPosition = 2;
    int lineWidth = 32;
    long long remainder = 0, change = 0, total = 0;

    void failOnce(const std::string &operation, int code, int param = 0, int skip = 0);
    // The calls whose names start with one of the prefixes, in order.
    std::vector<std::string> only(std::initializer_list<const char *> prefixes) const;
};

class ReceiptDriver : public Nox::Regn::Ovra::OvraDrv
{
public:
    ReceiptDriver(ReceiptPlan &plan, int model, int flags);

    bool enable(int how) override;
    bool isEnable() const override { return enabled_; }
    int setSettings(const Settings &) override { return 0; }
    int state(Properties &) override;
    int info(Properties &) override;
    int setMode(Nox::Regn::Mode mode, Properties &) override;
    int summ(long long &, Properties &) override;
    int moveCash(Nox::Regn::CashMoveDirection, int flags, long long amount, Properties &) override;
    int payment(int flags, int type, long long sum, long long &remainder, long long &change, Properties &) override;
    int stornoPayment(int flags, int type, long long sum, long long &remainder, long long &change,
                      Properties &) override;
    int beginDocument(Properties &) override;
    int openSession(int flags, const std::wstring &text, Properties &) override;
    int getRegister(Properties &, int number, int parameter1, int parameter2) override;
    int registration(Nox::Regn::RegistrationType, long long price, long long quantity, Properties &) override;
    int registrationTest(Nox::Regn::RegistrationType, long long price, long long quantity, Properties &) override;
    int cancelCheque(Properties &) override;
    int openCheque(int flags, Nox::Regn::ChequeType, Properties &) override;
    int closeCheque(int flags, int paymentType, Properties &) override;
    int discount(int flags, Nox::Regn::DiscountType, int sign, long long sum, Properties &) override;
    int setPointPosition(int, Properties &) override;
    int summTax(long long sum, Nox::Regn::DestinationType, int taxNumber, Properties &) override;
    int stornoTax(long long sum, int taxNumber, Properties &) override;
    int resetLastDiscount(Properties &) override;
    int updateChequeLineWidth(Properties &) override;
    int updateChequeState(Properties &) override;
    int updatePointPosition(Properties &) override;
    int resetFiscalProperties(Properties &) override;

private:
    // Records the call and raises the failure planned for its operation.
    void call(const std::string &operation, const std::string &arguments = std::string());

    ReceiptPlan &plan_;
    bool enabled_ = false;
};

// While alive, the model makes receipt drivers with these flags.
class ReceiptModel
{
public:
    ReceiptModel(ReceiptPlan &plan, int model, int flags);
    ~ReceiptModel();

private:
    int model_;
};
