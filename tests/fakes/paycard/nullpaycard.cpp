// A payment-card library that hands out no object, whatever the version.
namespace Nox {
namespace PayCard {
class IPayCard;
}
}  // namespace Nox

extern "C" __attribute__((visibility("default"))) Nox::PayCard::IPayCard *CreatePayCardInterface(int)
{
    return nullptr;
}

extern "C" __attribute__((visibility("default"))) void ReleasePayCardInterface(Nox::PayCard::IPayCard **)
{
}
