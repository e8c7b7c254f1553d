/*
 * Describes the player's figures as tables of rows, each table applying a macro X, supplied by
 * whoever expands it, to one row per figure. A single row can thus produce several matching pieces
 * of code, and a figure is added by adding a row. The tables are split by value type and by the
 * kind of access. Rows have three items except in the scaled-debt table, whose fourth is the key
 * of the payment, so an X with three parameters does not fit there.
 */
#pragma once
// The plain figures of a player record: (accessor, capitalised accessor, record key). Writes of
// these only store the value; the figures with side effects are written out in Player.
#define ZV_PLAYER_INT_RW(X)                                      \
    X(id, Id, "id")                                              \
    X(remoteId, RemoteId, "remoteID")                            \
    X(dieCount, DieCount, "dieCount")                            \
    X(rollRemaining, RollRemaining, "rollRemaining")             \
    X(downsizeCount, DownsizeCount, "downsizeCount")             \
    X(mostRecentPayday, MostRecentPayday, "mostRecentPayday")    \
    X(children, Children, "children")                            \
    X(creditCardPayment, CreditCardPayment, "creditCardPayment") \
    X(boatPayment, BoatPayment, "boatPayment")                   \
    X(winPassiveIncome, WinPassiveIncome, "winPassiveIncome")    \
    X(dreamCostMultiplier, DreamCostMultiplier, "dreamCostMultiplier")

// The mortgage, school loan, car loan and retail payment keys occur again as the fourth item of
// the scaled-debt rows, so a key changed here must be changed there too.
#define ZV_PLAYER_INT_R(X)                                       \
    X(salary, Salary, "salary")                                  \
    X(taxes, Taxes, "taxes")                                     \
    X(mortgagePayment, MortgagePayment, "mortgagePayment")       \
    X(schoolLoanPayment, SchoolLoanPayment, "schoolLoanPayment") \
    X(carLoanPayment, CarLoanPayment, "carLoanPayment")          \
    X(retailPayment, RetailPayment, "retailPayment")             \
    X(otherExpenses, OtherExpenses, "otherExpenses")             \
    X(savings, Savings, "savings")                               \
    X(childPerExpense, ChildPerExpense, "childPerExpense")

// As color is unsigned here while a seat holds it signed, PlayerFactory casts it before calling
// setColor.
#define ZV_PLAYER_UINT_RW(X)                            \
    X(color, Color, "color")                            \
    X(loanPayment, LoanPayment, "loanPayment")          \
    X(timerSkipCount, TimerSkipCount, "timerSkipCount") \
    X(boardPosition, BoardPosition, "boardPosition")

// The accessor and the key differ for playerName: its record key is "name", which PlayerFactory
// also reads when it matches host records to players.
#define ZV_PLAYER_TEXT_RW(X)                 \
    X(playerName, PlayerName, "name")        \
    X(gender, Gender, "gender")              \
    X(dream, Dream, "dream")

#define ZV_PLAYER_TEXT_R(X) X(career, Career, "career")

#define ZV_PLAYER_FLAG_RW(X)                                           \
    X(leftGame, LeftGame, "leftGame")                                  \
    X(fastTrack, FastTrack, "fastTrack")                               \
    X(dreamWin, DreamWin, "dreamWin")                                  \
    X(creditCardHighlight, CreditCardHighlight, "creditCardHighlight") \
    X(boatHighlight, BoatHighlight, "boatHighlight")                   \
    X(loanHighlight, LoanHighlight, "loanHighlight")

// PlayerFactory sets the first player through AssignFirstPlayer, not through a plain setter.
#define ZV_PLAYER_FLAG_R(X) X(isFirstPlayer, IsFirstPlayer, "isFirstPlayer")

/// Liabilities whose payment follows them in proportion.
#define ZV_PLAYER_SCALED_DEBT(X)                                             \
    X(mortgageLiability, MortgageLiability, "mortgageLiability", "mortgagePayment")       \
    X(schoolLoanLiability, SchoolLoanLiability, "schoolLoanLiability", "schoolLoanPayment") \
    X(carLoanLiability, CarLoanLiability, "carLoanLiability", "carLoanPayment")           \
    X(retailDebtLiability, RetailDebtLiability, "retailDebtLiability", "retailPayment")
