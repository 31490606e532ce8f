import "./fonts/fonts.css";
import "./look/styles/index.css";
import { bootConsole } from "./frame/boot";

const root = document.getElementById("root");
if (root) bootConsole(root);
