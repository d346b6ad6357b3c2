# Writes OUT, a C++ source holding every shader text below DIR as bytes, named by its path below
# DIR with backslashes ("Shader\Blur\Blur.vsh"). Run at build time by the kv_content target.
file(GLOB_RECURSE files RELATIVE "${DIR}" "${DIR}/Shader/*.vsh" "${DIR}/Shader/*.psh")
list(SORT files)
set(body "")
set(table "")
set(n 0)
foreach(f IN LISTS files)
    file(READ "${DIR}/${f}" hex HEX)
    string(LENGTH "${hex}" hexlen)
    math(EXPR bytes "${hexlen} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
    string(REPLACE "/" "\\\\" name "${f}")
    string(APPEND body "const unsigned char kText${n}[] = {${hex}0};\n")
    string(APPEND table "    {\"${name}\", kText${n}, ${bytes}},\n")
    math(EXPR n "${n} + 1")
endforeach()
file(WRITE "${OUT}.tmp" "// Generated from tools/kvcontent/shaders by EmbedShaders.cmake: do not edit.\n"
    "#include \"tools/kvcontent/ContentShaders.h\"\n\nnamespace kvcontent {\nnamespace {\n\n${body}\n"
    "const CShaderFile kFiles[] = {\n${table}};\n\n}  // namespace\n\n"
    "std::vector<CShaderFile> ShaderFiles() {\n    return {std::begin(kFiles), std::end(kFiles)};\n}\n\n"
    "}  // namespace kvcontent\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUT}.tmp" "${OUT}")
