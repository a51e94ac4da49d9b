// The request conveniences of the scene base, kept with the request component so that the
// frame does not depend on the network layer.
#include "src/frame/parent_scene.h"
#include "src/net/http_error_message.h"
#include "src/net/kigae_http.h"
#include "src/state/global_data.h"

void ParentScene::StartHttp(TevHttp& http, std::string_view url, TevForm www) {
  GLOBAL_DATA_CONST::StartKigaeHttp(http, url, std::move(www), true, false);
}

void ParentScene::HttpErrorMessage(const TevHttp& http, int erroNo) {
  StartWindow(GlobalData::GetStringData(HttpErrorMessageId(erroNo, http.GetErrorNo())), 0);
}
