# Writes OUT: the migration lists of both dialects as C++ string literals.
function(emit var joined)
  string(REPLACE "|" ";" files "${joined}")
  set(body "")
  foreach(f ${files})
    get_filename_component(name ${f} NAME)
    string(REGEX MATCH "^[0-9]+" version ${name})
    math(EXPR version "${version}")
    file(READ ${f} sql)
    string(APPEND body "      {${version}, R\"wardrobe_sql(${sql})wardrobe_sql\"},\n")
  endforeach()
  set(${var} "${body}" PARENT_SCOPE)
endfunction()

emit(sqlite_list "${SQLITE}")
emit(postgres_list "${POSTGRES}")
file(WRITE ${OUT} "// Generated from server/migrations by embed.cmake; do not edit.
#include \"server/store/migrate.h\"

namespace server {

const std::vector<Migration>& migrationsFor(const std::string& dialect) {
  static const std::vector<Migration> sqlite = {
${sqlite_list}  };
  static const std::vector<Migration> postgres = {
${postgres_list}  };
  return dialect == \"sqlite\" ? sqlite : postgres;
}

}  // namespace server
")
