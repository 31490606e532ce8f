// The first paint's half of the style sheet; the screens' half comes with the first
// screen (frame/route-screen.tsx).
import "./fonts/faces.css";
import "./look/sheets/first-paint.css";
import { bootConsole } from "./frame/boot";

const root = document.getElementById("root");
if (root) bootConsole(root);
