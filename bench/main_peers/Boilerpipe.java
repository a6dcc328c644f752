// boilerpipe's ArticleExtractor (Debian's libboilerpipe-java) over every
// page of a folder: writes {"ID": {"articleBody": TEXT}} to standard output.
import de.l3s.boilerpipe.extractors.ArticleExtractor;
import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.Arrays;

public class Boilerpipe {
    static String quote(String s) {
        StringBuilder b = new StringBuilder("\"");
        for (char c : s.toCharArray()) {
            if (c == '"' || c == '\\') b.append('\\').append(c);
            else if (c < 0x20) b.append(String.format("\\u%04x", (int) c));
            else b.append(c);
        }
        return b.append('"').toString();
    }

    public static void main(String[] args) throws Exception {
        File[] pages = new File(args[0]).listFiles((d, n) -> n.endsWith(".html"));
        Arrays.sort(pages);
        StringBuilder out = new StringBuilder("{");
        for (File page : pages) {
            String html = new String(Files.readAllBytes(page.toPath()), StandardCharsets.UTF_8);
            String text;
            try {
                text = ArticleExtractor.INSTANCE.getText(html);
            } catch (Exception e) {
                text = "";
            }
            if (out.length() > 1) out.append(',');
            String id = page.getName().replaceAll("\\.html$", "");
            out.append(quote(id)).append(":{\"articleBody\":").append(quote(text == null ? "" : text)).append('}');
        }
        System.out.print(out.append('}'));
    }
}
