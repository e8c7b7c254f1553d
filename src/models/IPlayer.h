/*
 * Sets out a player as pure virtual calls, so that callers can read and change one without knowing
 * its class. The plain fields come from the ZV_PLAYER_ lists of PlayerFields.h, run through small
 * macros that turn a field into a getter, a setter or both; the rest is declared by hand. A caller
 * holding just a zvObject gets here through of() and must check for null. Number setters take a
 * double whatever the getter returns, so the implementation does the conversion.
 */
#pragma once
// A player as every part of the game reads and changes it.
#include <cstdint>
#include <string>

#include "models/PlayerFields.h"
#include "zelvane/core/Value.h"

class IFinancialAsset;
class zvObject;

class IPlayer {
public:
    virtual ~IPlayer() = default;
    /// The object as a player, or null.
    static IPlayer* of(zvObject* o);

// Each macro takes the getter name, the setter suffix and the record key. The key goes unused here
// and matters to Player's own set of macros. A field of an _R list gets a getter only.
#define ZV_GET_I(g, S, k) virtual int32_t g() const = 0;
#define ZV_SET_I(g, S, k) virtual void set##S(double v) = 0;
#define ZV_GET_U(g, S, k) virtual uint32_t g() const = 0;
#define ZV_GET_T(g, S, k) virtual std::string g() const = 0;
#define ZV_SET_T(g, S, k) virtual void set##S(const std::string& v) = 0;
#define ZV_GET_F(g, S, k) virtual bool g() const = 0;
#define ZV_SET_F(g, S, k) virtual void set##S(bool v) = 0;
// p, the key of the payment tied to the debt, is likewise there for Player's scaleDebt().
#define ZV_DEBT(g, S, k, p) virtual int32_t g() const = 0; virtual void set##S(double v) = 0;
    ZV_PLAYER_INT_RW(ZV_GET_I) ZV_PLAYER_INT_RW(ZV_SET_I) ZV_PLAYER_INT_R(ZV_GET_I)
    ZV_PLAYER_UINT_RW(ZV_GET_U) ZV_PLAYER_UINT_RW(ZV_SET_I)
    ZV_PLAYER_TEXT_RW(ZV_GET_T) ZV_PLAYER_TEXT_RW(ZV_SET_T) ZV_PLAYER_TEXT_R(ZV_GET_T)
    ZV_PLAYER_FLAG_RW(ZV_GET_F) ZV_PLAYER_FLAG_RW(ZV_SET_F) ZV_PLAYER_FLAG_R(ZV_GET_F)
    ZV_PLAYER_SCALED_DEBT(ZV_DEBT)
#undef ZV_GET_I
#undef ZV_SET_I
#undef ZV_GET_U
#undef ZV_GET_T
#undef ZV_SET_T
#undef ZV_GET_F
#undef ZV_SET_F
#undef ZV_DEBT

    // Fields kept on this device only.
    virtual zv::List cardQueue() const = 0;
    virtual zv::List lastCardQueue() const = 0;
    virtual bool inQueue() const = 0;
    virtual void setInQueue(bool v) = 0;
    virtual bool isTakingTurn() const = 0;
    virtual void setIsTakingTurn(bool v) = 0;
    virtual bool isFirstTurn() const = 0;
    virtual void setIsFirstTurn(bool v) = 0;

    virtual bool isAIPlayer() const = 0;
    virtual bool isLocalPlayer() const = 0;

    // Figures with side effects on writing.
    virtual int32_t charityCount() const = 0;
    virtual void setCharityCount(double v) = 0;
    virtual int32_t bankruptCount() const = 0;
    virtual void setBankruptCount(double v) = 0;
    virtual int32_t creditCardLiability() const = 0;
    virtual void setCreditCardLiability(double v) = 0;
    virtual int32_t boatLiability() const = 0;
    virtual void setBoatLiability(double v) = 0;
    virtual uint32_t loan() const = 0;
    virtual void setLoan(double v) = 0;
    virtual int32_t dreamId() const = 0;
    virtual void setDreamId(double v) = 0;
    virtual double cash() const = 0;
    virtual void setCash(double v) = 0;
    // Not const, unlike totalExpenses(): Player may write the fresh sum back into its record while
    // answering.
    virtual int32_t passiveIncome() = 0;
    virtual void setPassiveIncome(double v) = 0;
    virtual int32_t totalExpenses() const = 0;
    virtual void setTotalExpenses(double v) = 0;

    virtual zv::List realestate() const = 0;
    virtual zv::List stocks() const = 0;
    virtual zv::List investments() const = 0;
    virtual zv::Record blob() const = 0;
    virtual void setBlob(const zv::Record& r) = 0;

    virtual int32_t payoffCost(const std::string& kind) const = 0;
    virtual void payOff(const std::string& kind) = 0;
    virtual void payBack(int32_t amount) = 0;
    virtual void clearDebts() = 0;
    virtual void SetupPlayer(const std::string& name, const zv::Record& career) = 0;
    virtual void AddFinancialAsset(zvObject* asset) = 0;
    virtual int32_t StockAmount(const std::string& key) const = 0;
};
