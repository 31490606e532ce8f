// The screens' half of the style sheet, as a module: importing it (dynamically, beside
// a screen's chunk) loads the sheet before the screen renders.
import '../../fonts/inline-faces.css';
import './screens.css';
