Shader "UnclosedComment" {
/* never
closed
