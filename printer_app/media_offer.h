// Borderless media as the model offers it. PAPPL's driver data has one
// borderless flag for all sizes, so PAPPL offers a borderless twin of every
// size (media-col-database, media-col-ready) and takes any media-col with
// zero margins; the model has borderless variants of some sizes only.
// vxprinter takes the borderless entries of the other sizes out of its
// printer attributes and refuses a job that asks for one.
#pragma once

#include <pappl/pappl.h>

#include "model_offer.h"

// True when the model offers the borderless variant of this PWG size.
bool OffersBorderless(const ModelOffer& offer, const char* pszPwg);

// True when a media-col asks for zero margins on every side.
bool IsBorderlessMediaCol(ipp_t* pCol);

// The PWG size name of a media-col: its media-size-name, else the name of
// its media-size's dimensions; nullptr when it has neither.
const char* MediaColSizeName(ipp_t* pCol);

// Removes from media-col-database and media-col-ready of an IPP response
// the borderless entries of sizes the model has no borderless variant of.
void RemoveUnofferedBorderless(ipp_t* pResponse, const ModelOffer& offer);

// The media-col of a job request checked against the model: false when it
// asks for a borderless size the model lacks (the response is then
// client-error-attributes-or-values-not-supported, the media-col among the
// unsupported attributes).
bool CheckRequestedMedia(pappl_client_t* client, const ModelOffer& offer);

// CheckRequestedMedia for the model of the client's printer (true when the
// request names no printer of a model).
bool CheckJobMedia(pappl_client_t* client);

// RemoveUnofferedBorderless on the response to a Get-Printer-Attributes
// request, for the model of the client's printer.
void ReviewMediaAttributes(pappl_client_t* client);
