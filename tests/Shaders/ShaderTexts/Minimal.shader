Shader "Minimal" { SubShader { Pass { } } }
